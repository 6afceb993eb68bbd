#!/bin/bash
# The screensaver signed with the package: "saverpack build --sign" signs a
# copy of it (osslsigncode with a throwaway CA, an RSA and an ECC
# certificate), and the installed file verifies; inspect names the signer,
# digest and key of the package and the screensaver. A screensaver the
# author signed already is packed unchanged, with a note; one changed after
# signing is a problem for inspect --verify. The installed screensaver
# carries no mark of the web (where Wine keeps streams at all).
source "$(dirname "$0")/lib/begin.sh"

make_signing_keys
make_ecc_signing_keys
# The report's line FIELD for PACKAGE.
field() { "$SAVERPACK" inspect "$1" | sed -n "s/^$2  *\"\(.*\)\"$/\1/p"; }

cp "$PROBE_SCR" "$E2E_TEST_DIR/probe-input.scr"
for key in RSA ECC; do
  command=$SIGN_COMMAND subject="CN=Aurora Makers" folder="C:\\Signed\\$key"
  [[ $key == ECC ]] && command=$ECC_SIGN_COMMAND subject="CN=Aurora ECC Makers"
  package=$(pack_probe "$key-setup.exe" --sign "$command")
  check 'cmp -s "$PROBE_SCR" "$E2E_TEST_DIR/probe-input.scr"' "$key: the screensaver given stays unsigned"
  check '"$SAVERPACK" inspect --verify "$package" >/dev/null' "$key: the check block covers the signed screensaver"
  check_eq "signed by $subject (SHA-256, $key), covers its bytes" "$(field "$package" ScreensaverSignature)" \
    "$key: inspect names the screensaver's signer, digest and key"
  check_eq "signed by $subject (SHA-256, $key), covers its bytes" "$(field "$package" PackageSignature)" \
    "$key: and the package's"
  check 'field "$package" SignedUninstallers | grep -qF "as built: " &&
  field "$package" SignedUninstallers | grep -qF "signed by $subject (SHA-256, $key)"' "$key: and the stored uninstaller's"
  check_eq 0 "$(wine_run "$package" -silent "$folder")" "$key: silent installation"
  installed="$(unix_path "$folder")/probe.scr"
  check 'verifies "$installed"' "$key: the installed screensaver verifies (osslsigncode verify)"
  check 'verifies "$(unix_path "$folder")/uninstall probe.exe"' "$key: the installed uninstaller verifies"
done

# Signed by the author already: packed as it is, the build says so.
by_hand=$E2E_TEST_DIR/hand/probe.scr
mkdir -p "$(dirname "$by_hand")"
osslsigncode sign -certs "$SIGNING_KEYS/signer.pem" -key "$SIGNING_KEYS/signer.key" -in "$PROBE_SCR" \
  -out "$by_hand" >>"$E2E_TEST_DIR/sign.log" 2>&1 || fail "signing by hand failed, see sign.log"
presigned=$E2E_TEST_DIR/Presigned-setup.exe
"$SAVERPACK" build --screensaver-folder installation -o "$presigned" --stub "$SETUP_EXE" --screensaver "$by_hand" --title Presigned \
  --sign "$ECC_SIGN_COMMAND" 2>"$E2E_TEST_DIR/presigned.err" >/dev/null || fail "build of a signed screensaver failed"
check 'grep -qF "already carries a signature; packed as it is" "$E2E_TEST_DIR/presigned.err"' \
  "the build says the screensaver is packed as it is ($(cat "$E2E_TEST_DIR/presigned.err"))"
check_eq 'signed by CN=Aurora Makers (SHA-256, RSA), covers its bytes' "$(field "$presigned" ScreensaverSignature)" \
  "the author's signature is kept, not replaced by --sign's"
check_eq 0 "$(wine_run "$presigned" -silent 'C:\Presigned')" "silent installation of the pre-signed one"
check 'cmp -s "$by_hand" "$(drive_c)/Presigned/probe.scr"' "the installed screensaver is the author's file, byte for byte"

# Changed after signing: the signature no longer covers it.
broken=$E2E_TEST_DIR/broken/probe.scr
mkdir -p "$(dirname "$broken")"
cp "$by_hand" "$broken"
flip_byte "$broken" 2000
package=$E2E_TEST_DIR/Broken-setup.exe
"$SAVERPACK" build --screensaver-folder installation -o "$package" --stub "$SETUP_EXE" --screensaver "$broken" --title Broken >/dev/null ||
  fail "build of the changed screensaver failed"
status=0
report=$("$SAVERPACK" inspect --verify "$package" 2>&1) || status=$?
check_eq 1 "$status" "inspect --verify fails on a screensaver changed after signing"
check 'grep -qF "the screensaver'"'"'s signature does not cover its bytes" <<<"$report"' \
  "and names the problem ($(grep -F Problem <<<"$report" || true))"

# The mark of the web: a downloaded package carries a Zone.Identifier
# stream; the installed screensaver must not. Where Wine keeps no streams it
# writes "FILE:Zone.Identifier" as an ordinary file with a colon in its name,
# beside FILE: then nothing here can tell a stream, and the fake machine's
# test (install_sequence_test.cc) is what holds it.
unmarked=$E2E_TEST_DIR/Unmarked-setup.exe
cp "$presigned" "$unmarked"
"$E2E_WINE" cmd /c "echo [ZoneTransfer]> $(win_path "$unmarked"):Zone.Identifier" </dev/null \
  >>"$E2E_TEST_DIR/wine.log" 2>&1 || true
if [[ ! -e "$unmarked:Zone.Identifier" ]] &&
  "$E2E_WINE" cmd /c "type $(win_path "$unmarked"):Zone.Identifier" </dev/null 2>/dev/null |
  grep -q ZoneTransfer; then
  check_eq 0 "$(wine_run "$unmarked" -silent 'C:\Unmarked')" "silent installation of a marked package"
  check '! "$E2E_WINE" cmd /c "type C:\\Unmarked\\probe.scr:Zone.Identifier" </dev/null 2>/dev/null | grep -q ZoneTransfer' \
    "the installed screensaver carries no Zone.Identifier stream"
else
  echo "note: this Wine keeps no alternate data streams (it wrote an ordinary file named" \
    "'$(basename "$unmarked"):Zone.Identifier'); the mark of the web is tested on the fake machine" >&2
fi
