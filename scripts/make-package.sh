#!/usr/bin/env bash
# Assembles the installation package that Setup installs from:
#
#   scripts/make-package.sh [BUILD] [OUT]
#
#   OUT/Setup
#   OUT/trashdll.dll                     the empty store database (made by vorlim-dbinit)
#   OUT/SetupFiles/Vorlim_Tamberio_2     the program
#   OUT/SetupFiles/Vorlim.ini            the installation's settings with their shipped values
#   OUT/SetupFiles/Reportes/*.vtr        the report templates
#
# The package names no installation folder, so whoever runs Setup gets a working
# installation: Setup writes BaseDeDatos.ini and the desktop shortcut for the
# folder it installs into. The administrator's password of the empty database
# comes from VORLIM_ADMIN_PASSWORD, else vorlim-dbinit makes one and prints it
# once. OUT must not exist yet, or be a package made before.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
out=${2:-$build/package}

for f in "$build/installer/Setup" "$build/app/Vorlim_Tamberio_2" "$build/tools/vorlim-dbinit"; do
    [ -x "$f" ] || { echo "Missing $f: build first (cmake --build $build)" >&2; exit 1; }
done
if [ -e "$out" ] && [ ! -f "$out/trashdll.dll" ]; then
    echo "$out exists and is not a package; choose another folder" >&2
    exit 1
fi
rm -rf "$out"
mkdir -p "$out/SetupFiles/Reportes"

cp "$build/installer/Setup" "$out/Setup"
"$build/tools/vorlim-dbinit" --schema-dir "$src/db" --sqlite "$out/trashdll.dll"

cp "$build/app/Vorlim_Tamberio_2" "$out/SetupFiles/Vorlim_Tamberio_2"

cat > "$out/SetupFiles/Vorlim.ini" <<'INI'
[BaseDeDatos]
Password=qid507

[Timbrado]
Direccion33=
Direccion32=
DireccionConexionRemota=
ArchivoCA=
PermitirHttpSinCifrar=0

[Soporte]
Correo=
Telefonos=
AsistenciaRemota=
PaginaWeb=

[SAT]
PaginaWeb=
PortalCFDI=

[CorreoAlterno]
Remitente=
Servidor=
Usuario=
Password=
INI

shopt -s nullglob
for t in "$src"/templates/*.vtr; do cp "$t" "$out/SetupFiles/Reportes/"; done

echo "Package ready in $out: cd \"$out\" && ./Setup"
