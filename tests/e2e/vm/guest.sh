#!/bin/bash
# Runs inside the virtual machine (make_image.sh), started by its first
# process from the job folder that run_in_vm.sh shares as /run/job:
#   shares   one "TAG PATH" line per host folder, mounted at the same path
#   env      the test's environment, NUL-separated NAME=VALUE
#   command  the directory to start in, then the command, NUL-separated
# Writes the seconds since boot to booted, the command's output (stdout and
# stderr) to output and its exit status to status. The machine powers off when this script returns.
job=/run/job
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin

guest_mounts() {
    local tag path
    mkdir -p /dev/pts /dev/shm
    mountpoint -q /dev/pts || mount -t devpts -o mode=620,ptmxmode=666 devpts /dev/pts
    mountpoint -q /dev/shm || mount -t tmpfs -o mode=1777 tmpfs /dev/shm
    mount -t tmpfs -o mode=1777 tmpfs /tmp
    mount -t tmpfs -o mode=755 tmpfs /run/user 2>/dev/null || true
    ip link set lo up 2>/dev/null || true
    while read -r tag path; do
        mkdir -p "$path" &&
            mount -t 9p -o trans=virtio,version=9p2000.L,msize=1048576,cache=mmap "$tag" "$path" ||
            return 1
    done <"$job/shares"
}

# The test run's work folder (E2E_WORK, where each test makes its folder and
# prefix) lives on this machine's own disk: 9p moves a prefix's 1.4 GB ten
# times slower than a copy here. The template prefix comes from the disk
# run_in_vm.sh attaches (template: "old", a made one, mounted read only, or
# "new", an empty one to keep the template in once a test made it).
host_work=/run/host-work
guest_work() {
    [[ -n ${E2E_WORK:-} ]] || return 0
    mkdir -p "$E2E_WORK" "$host_work" /var/e2e-work &&
        mount --bind "$E2E_WORK" "$host_work" &&
        mount --bind /var/e2e-work "$E2E_WORK" || return 1
    if [[ $(cat "$job/template") == old ]]; then
        mkdir -p "$E2E_WORK/template-i686" && mount -o ro /dev/vdb "$E2E_WORK/template-i686"
    fi
}

# Copies the test's folder back into the host's work folder, without its
# prefix unless E2E_KEEP=1, and keeps a template prefix made here on the new
# disk.
guest_keep() {
    local name=${E2E_TEST_NAME:-} template=$E2E_WORK/template-i686 keep=()
    [[ -n ${E2E_WORK:-} ]] || return 0
    if [[ -n $name && -d $E2E_WORK/$name ]]; then
        [[ ${E2E_KEEP:-0} == 1 ]] || keep=(--exclude "./$name/prefix")
        rm -rf "${host_work:?}/$name"
        tar -C "$E2E_WORK" -c "${keep[@]}" "./$name" | tar -C "$host_work" -x || return 1
    fi
    if [[ $(cat "$job/template") == new && -f $template/.e2e-template-complete ]]; then
        mkdir -p /run/template &&
            mkfs.ext4 -q -L template-i686 /dev/vdb && mount /dev/vdb /run/template &&
            cp -a "$template/." /run/template/ && umount /run/template &&
            touch "$job/template-saved" && echo "the template prefix is kept for the next runs"
    fi
}

guest_run() {
    local item dir
    local -a command
    # The host's environment but its PATH and temporary folder; Wine is this
    # machine's own, which runs 32-bit programs itself.
    while IFS= read -r -d '' item; do
        case ${item%%=*} in
        PATH | TMPDIR | SHLVL | _ | OLDPWD | PWD) ;;
        *) export "${item?}" ;;
        esac
    done <"$job/env"
    export E2E_IN_VM=1 E2E_WINE=/usr/lib/wine/wine64 E2E_WINESERVER=/usr/lib/wine/wineserver64
    # Waits last longer here: everything takes 10 to 20 times as long.
    export E2E_TIME_SCALE=${E2E_TIME_SCALE:-10}
    unset WOW64_ROOT
    guest_work || { echo "the virtual machine could not prepare E2E_WORK"; return 125; }
    { IFS= read -r -d '' dir && mapfile -d '' command; } <"$job/command"
    cd "$dir" || return 1
    local status=0
    "${command[@]}" || status=$?
    cd /
    guest_keep || echo "the virtual machine could not copy the test's folder back"
    return "$status"
}

# How long the machine took to come this far.
cat /proc/uptime >"$job/booted"
status=125
if guest_mounts >"$job/output" 2>&1; then
    status=0
    guest_run >>"$job/output" 2>&1 </dev/null || status=$?
else
    echo "the virtual machine could not mount the host's folders" >>"$job/output"
fi
echo "$status" >"$job/status.tmp"
mv "$job/status.tmp" "$job/status"
