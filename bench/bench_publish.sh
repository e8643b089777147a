#!/usr/bin/env bash
# Publishing the full catalogue (42 types x 998 objects, 83,892 pictures of 4 KB each and the
# page) over SFTP to an OpenSSH server on the loopback address, against `rclone sync` and
# `lftp mirror -R` doing the same in the same run: the first upload into an empty folder, then
# a second one after one picture changed. Prints the wall times and the ratios.
#   bench/bench_publish.sh [BUILD_DIR]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
veltor="$build/src/veltor"
work=$(mktemp -d)
sshd_pid=""
cleanup() { [ -n "$sshd_pid" ] && kill "$sshd_pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

# The site: the full catalogue, every picture with bytes of its own.
"$build/bench/bench_headless_site" "$work/site"
python3 - "$work/site/Kartini" <<'PY'
import os, sys
folder = sys.argv[1]
for name in os.listdir(folder):
    path = os.path.join(folder, name)
    if os.path.getsize(path) == 0:
        with open(path, "wb") as f:
            f.write((name.encode() * 400)[:4096])
PY
"$veltor" --generate catalogue --site "$work/site" >/dev/null
echo "site: $(ls "$work/site/Kartini" | wc -l) files in Kartini, page $(stat -c %s "$work/site/index.html") bytes"

# The server: sshd on a free loopback port with keys made here.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir -p "$work/ssh" "$work/remote"
ssh-keygen -q -t ed25519 -N "" -f "$work/ssh/hostkey"
ssh-keygen -q -t ed25519 -N "" -f "$work/ssh/userkey"
cp "$work/ssh/userkey.pub" "$work/ssh/authorized_keys"
[ "$(id -u)" -eq 0 ] && mkdir -p /run/sshd
cat > "$work/ssh/sshd_config" <<CONF
Port $port
ListenAddress 127.0.0.1
HostKey $work/ssh/hostkey
PidFile $work/ssh/sshd.pid
AuthorizedKeysFile $work/ssh/authorized_keys
StrictModes no
UsePAM no
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin yes
MaxStartups 50
Subsystem sftp /usr/lib/openssh/sftp-server
CONF
/usr/sbin/sshd -D -f "$work/ssh/sshd_config" & sshd_pid=$!
for _ in $(seq 50); do (echo > "/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done
user=$(id -un)
key="$work/ssh/userkey"
ssh_cmd="ssh -a -x -i $key -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null -p $port"

seconds() { # command...: wall seconds
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}
veltor_publish() {
  "$veltor" --publish catalogue --site "$work/site" --to "sftp://$user@127.0.0.1:$port$work/remote/veltor" \
    --key "$key" --accept-new-key
}
rclone_sync() {
  # Without its hash check rclone would run md5sum on the server once per file (hours here):
  # its faster way, comparing size and time.
  rclone sync "$work/site" ":sftp,host=127.0.0.1,port=$port,user=$user,key_file=$key:$work/remote/rclone" \
    --sftp-disable-hashcheck --include "/index.html" --include "/Kartini/**"
}
lftp_mirror() {
  lftp -e "set sftp:connect-program '$ssh_cmd'; mkdir -p $work/remote/lftp; put -O $work/remote/lftp $work/site/index.html; \
mirror -R --no-perms $work/site/Kartini $work/remote/lftp/Kartini; bye" "sftp://$user:x@127.0.0.1"
}
change_one() { printf 'changed %s' "$1" >> "$work/site/Kartini/3_2.JPG"; }

declare -A first second
for tool in veltor rclone lftp; do
  case $tool in veltor) run=veltor_publish ;; rclone) run=rclone_sync ;; lftp) run=lftp_mirror ;; esac
  first[$tool]=$(seconds $run)
  change_one $tool
  second[$tool]=$(seconds $run)
  echo "$tool: first ${first[$tool]} s, second (one picture changed) ${second[$tool]} s"
  # Each tool's second run sends the changed picture; the others see it changed again next time.
done
cmp "$work/site/index.html" "$work/remote/veltor/index.html"
diff -rq "$work/site/Kartini" "$work/remote/veltor/Kartini" >/dev/null && echo "veltor's copy equals the site"
awk -v v1="${first[veltor]}" -v r1="${first[rclone]}" -v l1="${first[lftp]}" \
    -v v2="${second[veltor]}" -v r2="${second[rclone]}" -v l2="${second[lftp]}" 'BEGIN {
  best1 = (r1 < l1 ? r1 : l1); best2 = (r2 < l2 ? r2 : l2)
  printf "first: veltor / faster of rclone and lftp = %.2f (goal <= 1.5)\n", v1 / best1
  printf "second: veltor / faster of rclone and lftp = %.2f (goal < 1)\n", v2 / best2 }'
