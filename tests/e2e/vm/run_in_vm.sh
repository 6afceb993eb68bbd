#!/bin/bash
# Runs COMMAND [ARGS...] in the virtual machine built by make_image.sh, for a
# machine that runs no 32-bit code itself: qemu emulates the processor in
# software (TCG), so the machine's Wine runs 32-bit programs there. Prints
# what the command printed (as it comes) and exits with its status.
#
#   bash tests/e2e/vm/run_in_vm.sh COMMAND [ARGS...]
#   bash tests/e2e/vm/run_in_vm.sh --make-template
#
# The machine boots from its image with snapshot=on, so no run changes it.
# The host folders the command needs are shared over 9p at their own paths:
# the repository, the current folder and every folder or file's folder an
# environment variable names (E2E_WORK, SAVERPACK, SETUP_EXE...). The
# command runs with the caller's environment and folder, with the machine's
# own Wine as E2E_WINE (its image is the Debian 13 Wine environment of
# ../wow64) and E2E_IN_VM=1. The machine is powered off when the command
# ends, and killed when it takes longer than VM_TIMEOUT seconds or when this
# script is stopped.
#
# Settings: VM_ROOT (default /var/cache/scrsetup/vm-i686), VM_TIMEOUT (3600),
# VM_MEMORY (MiB, 4096), VM_CPUS (2).
set -euo pipefail

VM_ROOT=${VM_ROOT:-/var/cache/scrsetup/vm-i686}
VM_TIMEOUT=${VM_TIMEOUT:-3600}
repository=$(cd "$(dirname "$0")/../../.." && pwd)
(($# > 0)) || { echo "usage: run_in_vm.sh COMMAND [ARGS...]" >&2; exit 2; }
[[ -f $VM_ROOT/.scrsetup-vm-recipe ]] || {
    echo "no virtual machine for the i686 tests in $VM_ROOT (make deps builds it on a machine" \
        "without 32-bit code; by hand: E2E_ASSUME_NO_32BIT_SEGMENT=1 make deps)" >&2
    exit 1
}

# Prints the folders to share: for each absolute path given (a folder, or a
# file's folder) that exists outside the system's own folders, the outermost
# one, once.
folders_to_share() {
    local path
    for path in "$@"; do
        [[ $path == /* && $path != *:* && -e $path ]] || continue
        path=$(realpath -- "$path")
        [[ -d $path ]] || path=$(dirname -- "$path")
        case $path in
        / | /tmp | /var | /var/tmp | /root | /home | /usr | /usr/* | /etc | /etc/* | /proc | /proc/* | \
            /sys | /sys/* | /dev | /dev/* | /run | /run/* | /boot | /boot/* | /bin | /bin/* | \
            /sbin | /sbin/* | /lib | /lib/* | /lib64 | /lib64/* | /opt | /srv) continue ;;
        esac
        echo "$path"
    done | sort -u | awk 'kept == "" || index($0, kept "/") != 1 { print; kept = $0 }'
}

# The key of the template prefix: the machine's recipe and the functions
# that make the template.
template_key=$({
    cat "$VM_ROOT/.scrsetup-vm-recipe"
    E2E_ARCH=x86_64 bash -c 'source "$1"; declare -f e2e_make_template e2e_wine_env' _ \
        "$repository/tests/e2e/lib/wine.sh"
} | sha256sum | cut -d' ' -f1)

# --make-template: makes the template prefix unless it is current (make deps).
if [[ $1 == --make-template ]]; then
    [[ $(cat "$VM_ROOT/template-i686.img.key" 2>/dev/null) != "$template_key" ]] || exit 0
    echo "i686 test machine: making the template prefix in it (about 5 minutes)"
    E2E_WORK=$(mktemp -d /tmp/scrsetup-vm-work.XXXXXX)
    export E2E_WORK E2E_ARCH=i686
    set -- bash "$repository/tests/e2e/fixtures/make_template.sh"
fi

job=$(mktemp -d /tmp/scrsetup-vm.XXXXXX)
qemu_pid=
finish() {
    [[ -z $qemu_pid ]] || kill -s KILL "$qemu_pid" 2>/dev/null || true
    [[ -z ${new_disk:-} ]] || rm -f "$new_disk"
    [[ ${E2E_WORK:-} != /tmp/scrsetup-vm-work.* ]] || rm -rf "$E2E_WORK"
    rm -rf "$job"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# What the machine runs (see guest.sh).
cp "$repository/tests/e2e/vm/guest.sh" "$job/guest.sh"
env -0 >"$job/env"
{ printf '%s\0' "$PWD" "$@"; } >"$job/command"
mapfile -t paths < <(env -0 | while IFS= read -r -d '' item; do
    case ${item%%=*} in HOME | PWD | OLDPWD | SHELL | TMPDIR | VM_ROOT | WOW64_ROOT) continue ;; esac
    echo "${item#*=}"
done)
shares=()
index=0
while IFS= read -r folder; do
    echo "share$index $folder" >>"$job/shares"
    shares+=(-virtfs "local,path=$folder,mount_tag=share$index,security_model=passthrough,multidevs=remap,id=share$index")
    index=$((index + 1))
done < <(folders_to_share "$repository" "$PWD" "${paths[@]}")
: >"$job/output"

# The i686 template prefix (see fixtures/make_template.sh) is a disk of its own in
# VM_ROOT, mounted read only where the tests look for it: 9p is too slow to
# copy 1.4 GB from. A run that finds none, or one made by other functions
# than the current ones, gets an empty disk instead, and the machine keeps
# the template it makes on it (guest.sh).
template_disk=$VM_ROOT/template-i686.img
exec {template_lock}>"$VM_ROOT/template-i686.lock"
template_current() {
    [[ -f $template_disk && $(cat "$template_disk.key" 2>/dev/null) == "$template_key" ]]
}
if template_current || { flock "$template_lock" && template_current; }; then
    echo old >"$job/template"
    disks=(-drive "file=$template_disk,format=raw,if=virtio,readonly=on")
else
    # The lock stays taken until this run has kept its template.
    echo new >"$job/template"
    new_disk=$(mktemp "$VM_ROOT/template-i686.XXXXXX")
    truncate -s 4G "$new_disk"
    disks=(-drive "file=$new_disk,format=raw,if=virtio,cache=unsafe")
fi

start=$(date +%s%3N)
# qemu dies with this script (--pdeathsig), however it ends.
setpriv --pdeathsig KILL -- qemu-system-x86_64 \
    -accel tcg,tb-size=256 -cpu qemu64 -m "${VM_MEMORY:-4096}" -smp "${VM_CPUS:-2}" \
    -nodefaults -display none -no-reboot -monitor none -serial "file:$job/console.log" \
    -kernel "$VM_ROOT/vmlinuz" -initrd "$VM_ROOT/initrd.img" \
    -append "console=ttyS0 root=/dev/vda rw init=/usr/local/sbin/scrsetup-vm-init panic=-1 quiet" \
    -drive "file=$VM_ROOT/root.img,format=raw,if=virtio,snapshot=on,cache=unsafe" "${disks[@]}" \
    -virtfs "local,path=$job,mount_tag=job,security_model=passthrough,id=job" \
    "${shares[@]}" </dev/null >"$job/qemu.log" 2>&1 &
qemu_pid=$!
# The output as it comes, until the machine is off or VM_TIMEOUT has passed.
timeout "$VM_TIMEOUT" tail -n +1 -s 1 -F --pid="$qemu_pid" "$job/output" 2>/dev/null || true
kill -s KILL "$qemu_pid" 2>/dev/null || true
wait "$qemu_pid" || true
qemu_pid=
elapsed=$(($(date +%s%3N) - start))
if [[ -n ${new_disk:-} && -f $job/template-saved ]]; then
    mv -f "$new_disk" "$template_disk"
    echo "$template_key" >"$template_disk.key"
fi

booted=$(cut -d' ' -f1 "$job/booted" 2>/dev/null || echo "?")
if [[ ! -f $job/status ]]; then
    echo "the virtual machine ended without the command's status after $((elapsed / 1000)) s" \
        "(limit VM_TIMEOUT=$VM_TIMEOUT s); its console's last lines:" >&2
    tail -n 30 "$job/console.log" "$job/qemu.log" >&2 || true
    exit 1
fi
printf 'ran in: virtual machine (qemu, booted in %s s, %d.%d s in all)\n' \
    "$booted" $((elapsed / 1000)) $((elapsed % 1000 / 100))
exit "$(cat "$job/status")"
