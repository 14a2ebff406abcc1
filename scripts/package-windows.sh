#!/usr/bin/env bash
# What a Windows user downloads, made from a Windows build with the Qt engine (scripts/test-windows.sh):
#   BUILD/dist/clarvo-VERSION-windows-x64/      the portable folder: clarvo.exe, Qt's DLLs, its
#                                               platform, style and image plug-ins, the QML modules
#                                               the program imports, the compiler's runtime DLLs,
#                                               Qt's translations and the licences; all stripped
#   BUILD/dist/clarvo-VERSION-windows-x64.zip   that folder, zipped
#   BUILD/dist/clarvo-VERSION-windows-x64.msi   a per-user installer of the same files (wixl)
# Usage: scripts/package-windows.sh BUILD QT_PREFIX
set -euo pipefail
cd "$(dirname "$0")/.."

build=$1
qt=$2
host=x86_64-w64-mingw32
# Users get the optimised program: a build of another type (a developer's Debug tree) is not packed.
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
[ "$build_type" = Release ] || { echo "package-windows: $build is a $build_type build, not Release" >&2; exit 1; }
read -r version version_commas <"$build/clarvo-windows-version.txt"
name="clarvo-$version-windows-x64"
dist="$build/dist"
out="$dist/$name"
rm -rf "$out" "$dist/$name.zip" "$dist/$name.msi"
mkdir -p "$out"

cp "$build/bin/clarvo.exe" "$out/"
# Qt finds its plug-ins, QML modules and translations beside the program.
printf '%s\n' '[Paths]' 'Prefix = .' 'Plugins = plugins' 'QmlImports = qml' 'Translations = translations' \
  >"$out/qt.conf"

# Plug-ins: the Windows platform, the image readers of the thumbnails (JPEG, WebP; PNG is built
# into Qt) and the icon reader.
for plugin in platforms/qwindows.dll imageformats/qjpeg.dll \
  imageformats/qwebp.dll imageformats/qico.dll imageformats/qgif.dll; do
  [ -f "$qt/plugins/$plugin" ] || continue
  mkdir -p "$out/plugins/$(dirname "$plugin")"
  cp "$qt/plugins/$plugin" "$out/plugins/$plugin"
done

# The QML modules the program's own QML imports, and theirs, as Qt's scanner lists them. The
# program's modules (Clarvo, Tolvar) are compiled into it and have no folder here.
scan=$(/usr/lib/qt6/libexec/qmlimportscanner -rootPath apps/clarvo/src/ui/qml \
  -rootPath packages/tolvar_core/src/quick/qml -importPath "$qt/qml")
python3 - "$qt/qml" "$out/qml" <<EOF
import json, os, shutil, sys
qml, target = sys.argv[1], sys.argv[2]
for entry in json.loads('''$scan'''):
    path = entry.get("path")
    if entry.get("type") != "module" or not path or not os.path.isdir(path):
        continue
    rel = os.path.relpath(path, qml)
    if rel.startswith(".."):
        continue
    os.makedirs(os.path.join(target, rel), exist_ok=True)
    # The module's own files; a nested folder is another module, listed on its own when imported.
    for f in os.listdir(path):
        source = os.path.join(path, f)
        if os.path.isfile(source) and not f.endswith((".qmltypes", ".prl", ".a")):
            shutil.copy2(source, os.path.join(target, rel, f))
EOF

# Every DLL the program and what it loads name, found among Qt's, the set-up's libraries' (libheif
# and its decoders) and the compiler's; the rest are Windows' own.
mingw=$(sed -n 's/^CLARVO_MINGW_PREFIX:[A-Z]*=//p' "$build/CMakeCache.txt")
search=("$qt/bin" "${mingw:-/opt/clarvo-mingw}/bin" "$(dirname "$("$host-g++-posix" -print-libgcc-file-name)")"
  "/usr/$host/lib")
declare -A seen=()
pending=("$out/clarvo.exe")
while IFS= read -r -d '' f; do pending+=("$f"); done < <(find "$out/plugins" "$out/qml" -name '*.dll' -print0)
# The set-up's DLLs the program loads when first needed (libheif, through its delay-load library),
# which its import table does not list: named in the program all the same.
for dll in "${mingw:-/opt/clarvo-mingw}"/bin/*.dll; do
  [ -f "$dll" ] && grep -qaF "$(basename "$dll")" "$out/clarvo.exe" || continue
  cp "$dll" "$out/"
  pending+=("$out/$(basename "$dll")")
done
while [ ${#pending[@]} -gt 0 ]; do
  file=${pending[0]}
  pending=("${pending[@]:1}")
  while read -r dll; do
    key=${dll,,}
    [ -z "${seen[$key]:-}" ] || continue
    seen[$key]=1
    for dir in "${search[@]}"; do
      if [ -f "$dir/$dll" ]; then
        cp "$dir/$dll" "$out/"
        pending+=("$out/$dll")
        break
      fi
    done
  done < <("$host-objdump" -p "$file" | sed -n 's/^\s*DLL Name: //p')
done
find "$out" \( -name '*.exe' -o -name '*.dll' \) -exec "$host-strip" --strip-unneeded {} +

# Qt's own texts (dialogs, context menus) in the interface languages; the same files as on Linux.
mkdir -p "$out/translations"
for lang in cs de es fr id it ja ko nl pl pt ru sv tr zh; do
  for f in /usr/share/qt6/translations/{qt,qtbase,qtdeclarative}_"$lang"*.qm; do
    [ -f "$f" ] && cp "$f" "$out/translations/"
  done
done

# Licences: the program's, and its notices, which hold the statement of everything that ships
# beside it (Qt, the compiler's runtime, the libraries built in) and the licences they refer to.
mkdir -p "$out/licenses"
cp LICENSE "$out/licenses/LICENSE.txt"
notices="$build/apps/clarvo/src/ui/licenses/THIRD-PARTY-NOTICES.md"
[ -f "$notices" ] || { echo "no $notices" >&2; exit 1; }
cp "$notices" "$out/licenses/THIRD-PARTY-NOTICES.md"
# The libraries beside the program as DLLs, each with its licence as its source carries it
# (scripts/mingw-libheif.sh keeps them by source package).
for entry in libheif.dll:libheif libde265.dll:libde265 libdav1d.dll:dav1d; do
  [ -f "$out/${entry%%:*}" ] || continue
  cp "${mingw:-/opt/clarvo-mingw}/share/licenses/${entry#*:}/COPYING" "$out/licenses/${entry#*:}-COPYING.txt"
done

# The zip: the folder itself, dates as the build's.
find "$out" -exec touch -h -d "@${SOURCE_DATE_EPOCH:-0}" {} +
(cd "$dist" && rm -f "$name.zip" && TZ=UTC zip -qrX "$name.zip" "$name")

# The installer of the same folder.
scripts/windows-msi.sh "$out" "${version_commas//,/.}" "$dist/$name.msi"
echo "$dist/$name.zip"
echo "$dist/$name.msi"
