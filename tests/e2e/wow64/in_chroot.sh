# in_chroot, shared by the scripts that build the 32-bit environment
# (make_env.sh) and the virtual machine's image (../vm/make_image.sh).

# Runs COMMAND... inside the chroot DIR with /proc and /dev, in a private
# mount namespace.
in_chroot() {
    local dir=$1
    shift
    unshare -m --propagation private bash -c '
        dir=$1; shift
        mount -t proc proc "$dir/proc" && mount --rbind /dev "$dir/dev" &&
            exec chroot "$dir" "$@"' _ "$dir" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin \
        DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8 "$@"
}
