#!/usr/bin/env bash
# The DLL's export table holds only winampVisGetHeader, and it imports only
# the system DLLs it needs: the kernel, windows, drawing, the C runtime, and
# the shell for the about page's links.
set -uo pipefail
dll=${1:?usage: check-dll.sh path/to/vis_kavex3.dll}
objdump=i686-w64-mingw32-objdump
failed=0
ok() { echo "ok: $*"; }
bad() { echo "FAILED: $*"; failed=1; }

exports=$($objdump -p "$dll" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | tail -n +2 | grep -F '[' | awk '{print $NF}')
if [ "$exports" = "winampVisGetHeader" ]; then ok "exports: winampVisGetHeader only"; else bad "exports: $(echo $exports)"; fi

name=$($objdump -p "$dll" | awk '/^Name /{print $NF}' | head -n 1)
if [ "$name" = "vis_kavex3.dll" ]; then ok "export directory name: $name"; else bad "export directory name: $name"; fi

allowed='^(kernel32|user32|gdi32|msvcrt|shell32)\.dll$'
while read -r import; do
  lower=$(echo "$import" | tr 'A-Z' 'a-z')
  if [[ "$lower" =~ $allowed ]]; then ok "import: $import"; else bad "import of a DLL the plug-in has no use for: $import"; fi
done < <($objdump -p "$dll" | awk '/DLL Name:/{print $3}')

exit $failed
