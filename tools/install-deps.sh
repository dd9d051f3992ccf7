#!/bin/sh
# Installs the Debian packages listed in the file given (one name a line)
# that are not installed yet. As root it runs apt-get; otherwise it prints
# the command to run.
set -e
list="$1"
missing=""
for pkg in $(grep -v '^#' "$list"); do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $pkg"
  fi
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ]; then
  echo "Installing:$missing"
  export DEBIAN_FRONTEND=noninteractive
  log=$(mktemp)
  # shellcheck disable=SC2086
  if ! { apt-get update -qq && apt-get install -y -qq --no-install-recommends $missing; } >"$log" 2>&1; then
    cat "$log"
    rm -f "$log"
    echo "apt-get could not install:$missing"
    exit 1
  fi
  rm -f "$log"
else
  echo "These Debian packages are missing:$missing"
  echo "Install them as root, with sudo where it is set up:"
  echo "  sudo apt-get install$missing"
  echo "or else with the root password:"
  echo "  su -c 'apt-get install$missing'"
  exit 1
fi
