#!/bin/bash
# Builds the virtual machine that runs the i686 tests where this machine
# cannot run 32-bit code (see "Machines without 32-bit code" in docs/wine.md):
# a root file system made from the 32-bit Wine environment of ../wow64 (a
# Debian trixie tree whose Wine runs 32-bit programs in WoW64 mode) with a
# kernel and the tools the tests call added from Debian's archive, as an ext4
# image that run_in_vm.sh boots under qemu's software emulation.
#
#   bash tests/e2e/vm/make_image.sh [--if-needed]
#
# With --if-needed (make deps) it asks the code segment probe first and does
# nothing on a machine that runs 32-bit code; E2E_ASSUME_NO_32BIT_SEGMENT=1
# makes the probe answer no.
#
# The machine lives outside the repository (VM_ROOT, default
# /var/cache/scrsetup/vm-i686): root.img, vmlinuz, initrd.img and a stamp
# holding the recipe's number. Does nothing when a complete one exists. It is
# built in "$VM_ROOT.new" and renamed into place once complete, so an
# interrupted build is simply built again. Every mount the build needs is made
# in a private mount namespace and vanishes with it. Then the i686 template
# prefix the tests copy is made in the machine, unless it is current
# (run_in_vm.sh --make-template, about 5 minutes).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
VM_ROOT=${VM_ROOT:-/var/cache/scrsetup/vm-i686}
WOW64_ROOT=${WOW64_ROOT:-/var/cache/scrsetup/wine-wow64}
# Bump when the recipe below changes: older machines are rebuilt.
recipe=1
stamp=.scrsetup-vm-recipe
wow64_stamp=.scrsetup-wow64-recipe

# What the i686 tests call besides Wine: a kernel that boots from a virtio
# disk and mounts 9p, X without a screen and its tools, the tools that
# inspect results, and the compilers of the tests' helper programs.
packages=(
    linux-image-amd64 initramfs-tools busybox kmod mount procps
    xvfb xauth xdotool imagemagick liblnk-utils osslsigncode openssl locales
    gcc-mingw-w64-i686-win32 gcc libc6-dev cmake e2fsprogs fuse3 python3
)
# Native helpers are built on the host, Debian 12; the libraries they link
# that Debian 13 names differently come from the host's own archive.
host_libraries=(libfuse3-3)

# The recipe of the machine and of the environment it is made from.
wanted() { echo "$recipe/$(cat "$WOW64_ROOT/$wow64_stamp" 2>/dev/null)"; }
complete() { [[ $(cat "$VM_ROOT/$stamp" 2>/dev/null) == "$(wanted)" ]]; }

# in_chroot DIR COMMAND...
source "$here/../wow64/in_chroot.sh"

# Prints the answer of the tests' probe: "yes" where this machine runs 32-bit
# code, "no" where it does not, and something else if the probe broke.
code_segment() {
    local work answer
    work=$(mktemp -d)
    answer=$(E2E_WORK=$work bash -c 'source "$1/../lib/wine.sh"; e2e_probe_code_segment' _ "$here" 2>&1)
    rm -rf "$work"
    case $answer in
    "32-bit code segment: yes"*) echo yes ;;
    "32-bit code segment: no"*) echo no ;;
    *) echo "$answer" ;;
    esac
}

build() {
    local new=$1 tree=$1/tree log=$1.log start=$SECONDS lib size
    echo "i686 test machine: copying the 32-bit Wine environment"
    cp -a "$WOW64_ROOT" "$tree"
    echo "i686 test machine: installing the kernel and the tests' tools ($((SECONDS - start)) s)"
    { in_chroot "$tree" apt-get update -q &&
        in_chroot "$tree" apt-get install -y -q --no-install-recommends "${packages[@]}" &&
        in_chroot "$tree" apt-get clean; } >>"$log" 2>&1 ||
        { tail -n 30 "$log"; echo "installing into the machine failed, see $log" >&2; return 1; }
    for lib in "${host_libraries[@]}"; do
        (cd "$new" && apt-get download -q "$lib" >>"$log" 2>&1 && dpkg -x "$lib"_*.deb host-libs &&
            rm -f "$lib"_*.deb) || { tail -n 30 "$log"; return 1; }
    done
    find "$new/host-libs" -name '*.so.*' -exec cp -a {} "$tree/usr/lib/x86_64-linux-gnu/" \;
    rm -rf "$new/host-libs"
    # The first process: mounts the job folder the host shares and runs the
    # job's own script from it (guest.sh, copied there by run_in_vm.sh), then
    # powers the machine off. All else lives in the repository.
    cat >"$tree/usr/local/sbin/scrsetup-vm-init" <<'INIT'
#!/bin/bash
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
mountpoint -q /proc || mount -t proc proc /proc
mountpoint -q /sys || mount -t sysfs sysfs /sys
mountpoint -q /dev || mount -t devtmpfs devtmpfs /dev
modprobe -a 9pnet_virtio 9p
mkdir -p /run/job
if mount -t 9p -o trans=virtio,version=9p2000.L,msize=1048576,cache=none job /run/job; then
    bash /run/job/guest.sh
else
    echo "scrsetup-vm-init: cannot mount the job folder" >&2
fi
sync
echo o >/proc/sysrq-trigger
sleep 60
INIT
    chmod 755 "$tree/usr/local/sbin/scrsetup-vm-init"
    echo scrsetup-vm >"$tree/etc/hostname"
    cp -L "$tree/vmlinuz" "$new/vmlinuz" 2>/dev/null || cp "$tree"/boot/vmlinuz-* "$new/vmlinuz"
    cp -L "$tree/initrd.img" "$new/initrd.img" 2>/dev/null || cp "$tree"/boot/initrd.img-* "$new/initrd.img"
    # Room for the tests' prefixes (a template and a copy of it, 1.4 GB each)
    # beside the tree; the file is sparse, and runs write to a snapshot.
    size=$(($(du -sm "$tree" | cut -f1) + 8192))
    echo "i686 test machine: making the ext4 image, ${size} MiB ($((SECONDS - start)) s)"
    mke2fs -q -t ext4 -L scrsetup-vm -d "$tree" "$new/root.img" "${size}M" >>"$log" 2>&1 ||
        { tail -n 30 "$log"; echo "mke2fs failed, see $log" >&2; return 1; }
    rm -rf "$tree"
    echo "i686 test machine: ready ($((SECONDS - start)) s)"
}

if [[ ${1:-} == --if-needed ]]; then
    answer=$(code_segment)
    case $answer in
    yes) exit 0 ;;
    no) echo "i686 test machine: this machine runs no 32-bit code; some i686 tests run in a virtual machine" ;;
    *)
        # The tests report a broken probe themselves.
        echo "i686 test machine: not made, the code segment probe gave no answer: $answer" >&2
        exit 0
        ;;
    esac
fi

# The emulator that runs the machine.
if ! command -v qemu-system-x86_64 >/dev/null; then
    echo "i686 test machine: installing qemu-system-x86"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        qemu-system-x86 >/dev/null
fi

if ! complete; then
    [[ -f $WOW64_ROOT/$wow64_stamp ]] ||
        { echo "no 32-bit Wine environment in $WOW64_ROOT (run tests/e2e/wow64/make_env.sh)" >&2; exit 1; }
    mkdir -p "$(dirname "$VM_ROOT")"
    exec {lock}>"$VM_ROOT.lock"
    flock "$lock"
    if ! complete; then
        rm -rf "$VM_ROOT.new" "$VM_ROOT.old" "$VM_ROOT.new.log"
        mkdir -p "$VM_ROOT.new"
        build "$VM_ROOT.new"
        wanted >"$VM_ROOT.new/$stamp"
        [[ ! -e $VM_ROOT ]] || mv "$VM_ROOT" "$VM_ROOT.old"
        mv "$VM_ROOT.new" "$VM_ROOT"
        rm -rf "$VM_ROOT.old" "$VM_ROOT.new.log"
        echo "i686 test machine: $(du -sh "$VM_ROOT" | cut -f1) in $VM_ROOT"
    fi
    exec {lock}>&-
fi
# The tests' template prefix, made in the machine unless it is current.
VM_ROOT=$VM_ROOT bash "$here/run_in_vm.sh" --make-template
