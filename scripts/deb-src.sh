# Sourced by the set-up scripts that build from Debian's source packages (sudo_cmd set by them).
# clarvo_deb_src PACKAGE VERSION: makes sure `apt-get source PACKAGE=VERSION` can work. apt-get
# source needs a deb-src entry: the machine's own Debian sources with the type changed, so the
# source comes from the same mirror and suites as the binary packages.
clarvo_deb_src() {
  if apt-cache showsrc "$1" 2>/dev/null | grep -qx "Version: $2"; then
    return 0
  fi
  local list=/etc/apt/sources.list.d/clarvo-deb-src.sources mirror
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -e 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      "${sudo_cmd[@]}" tee "$list" >/dev/null
  else
    # One-line sources: the mirror of the first bookworm entry, else Debian's own.
    mirror=$(sed -n -E 's/^deb +(\[[^]]*\] +)?([^ ]+) +bookworm +.*/\2/p' /etc/apt/sources.list 2>/dev/null | head -n 1)
    printf '%s\n' 'Types: deb-src' "URIs: ${mirror:-http://deb.debian.org/debian}" 'Suites: bookworm' \
      'Components: main' 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' |
      "${sudo_cmd[@]}" tee "$list" >/dev/null
  fi
  "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=900 update -qq
}
