#!/usr/bin/env bash
# The layering of the folders, read from the #include lines.
#
#   scripts/includelayers.sh [--check] [root]
#
# Lists every arrow (folder to folder, with its count of #include lines) that runs from a
# lower folder up: from core/, or from a store or peer link under providers/ or users/, to
# any other folder. The lower folders' screens (visual components, administration panels,
# forms and the registration units that name them) sit on the screen side and are left
# out. With --check it fails when one of those lower files includes a screen folder
# (app/, visual/, equipment/, admin/), so that a provider reads without the screens. An
# include is judged by the file it reaches: "../admin/x.h" from users/ is admin/x.h.
set -euo pipefail

check=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

# The folders of the library; tests, tools, bench and demo stand outside the layering.
folders=(core app equipment visual providers users messages thermo routes reports admin
  propedit editor)
existing=()
for f in "${folders[@]}"; do
  [ -d "$f" ] && existing+=("$f")
done
[ ${#existing[@]} -gt 0 ] || { echo "includelayers: no source folders under $root" >&2; exit 2; }

find "${existing[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) | LC_ALL=C sort \
  | awk -v check="$check" -v folders="${folders[*]}" '
function dirof(path) { sub(/\/[^\/]*$/, "", path); return path }
function top(path) { sub(/\/.*/, "", path); return path }
function stem(path) { sub(/.*\//, "", path); sub(/\.[^.]*$/, "", path); return path }
# The path with its "." and ".." parts resolved; empty when it climbs out of the root.
function normal(path,   n, parts, kept, i, k) {
  n = split(path, parts, "/")
  k = 0
  for (i = 1; i <= n; ++i) {
    if (parts[i] == "" || parts[i] == ".") continue
    if (parts[i] == "..") {
      if (k == 0) return ""
      --k
      continue
    }
    kept[++k] = parts[i]
  }
  path = ""
  for (i = 1; i <= k; ++i) path = path (i > 1 ? "/" : "") kept[i]
  return path
}
function exists(path,   line, r) {
  r = (getline line < path)
  if (r >= 0) close(path)
  return r >= 0
}
# The file an include line names, from the root, as the compiler finds it: a quoted name
# beside the including file first ("./" and "../" only there), else from the root; empty
# outside the root.
function resolve(file, line, target,   beside) {
  if (line ~ /^[ \t]*#[ \t]*include[ \t]*"/) {
    beside = normal(dirof(file) "/" target)
    if (target ~ /^\.\.?\// || (beside != "" && exists(beside))) return beside
  }
  return normal(target)
}
# core/ and the stores and links of providers/ and users/.
function lower(path,   t, s) {
  t = top(path)
  if (t == "core") return 1
  if (t != "providers" && t != "users") return 0
  s = stem(path)
  # Visual components and administration panels (Vis, VisAE), widgets and dialogs.
  if (s ~ /^vis/ || s ~ /(wdg|dlg|dialog)$/) return 0
  # The registration units name the screens too.
  if (s ~ /classes$/) return 0
  # The indicator panel of the module testers; the rights gate, services and form of
  # the user administration frame.
  if (s ~ /^(testindicatorframe|userexadmingate|userexservices|userexuserinfo)$/) return 0
  return 1
}
function screen(folder,   t) {
  t = top(folder)
  return t == "app" || t == "visual" || t == "equipment" || t == "admin"
}
# One arrow per include line of a lower file that names a folder above the lower ones.
function scan(file,   from, line, n, target, to, t, arrow) {
  from = dirof(file)
  n = 0
  while ((getline line < file) > 0) {
    ++n
    if (line !~ /^[ \t]*#[ \t]*include[ \t]*["<]/) continue
    target = line
    sub(/^[ \t]*#[ \t]*include[ \t]*["<]/, "", target)
    sub(/[">].*$/, "", target)
    target = resolve(file, line, target)
    if (target !~ /\//) continue          # the same folder, a system header, or outside
    to = dirof(target)
    t = top(to)
    if (t == "core" || t == "providers" || t == "users" || !(t in library)) continue
    arrow = from " -> " to
    lines[arrow]++
    if (screen(to)) {
      screenarrow[arrow] = 1
      bad[++nbad] = file ":" n ": " line
    }
  }
  close(file)
}
BEGIN {
  split(folders, parts, " ")
  for (i in parts) library[parts[i]] = 1
}
lower($0) { scan($0) }
END {
  arrows = 0; upscreen = 0; total = 0
  for (a in lines) {
    printf "%-40s %3d include line(s)%s\n", a, lines[a], (a in screenarrow) ? "  [screen]" : "" | "LC_ALL=C sort"
    arrows++; total += lines[a]
    if (a in screenarrow) upscreen++
  }
  close("LC_ALL=C sort")
  printf "arrows up: %d (into app/, visual/, equipment/, admin/: %d), include lines: %d\n", arrows, upscreen, total
  if (check && nbad > 0) {
    print "A store, peer link or core file includes a screen folder:" > "/dev/stderr"
    for (i = 1; i <= nbad; ++i) print "  " bad[i] > "/dev/stderr"
    exit 1
  }
}'
