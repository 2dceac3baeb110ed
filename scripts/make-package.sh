#!/usr/bin/env bash
# Assembles the installation package that Setup installs from:
#
#   scripts/make-package.sh [BUILD] [OUT]
#
#   OUT/Setup
#   OUT/trashdll.dll                     the empty store database (made by vorlim-dbinit)
#   OUT/SetupFiles/Vorlim_Tamberio_2     the program
#   OUT/SetupFiles/vorlim-dbinit         the database tool (upgrades, PostgreSQL)
#   OUT/SetupFiles/db/                   the schema files Setup and the tool upgrade a database with
#   OUT/SetupFiles/Vorlim.ini            the installation's settings with their shipped values
#   OUT/SetupFiles/Reportes/*.vtr        the report templates
#
# The package names no installation folder, so whoever runs Setup gets a working
# installation: Setup writes BaseDeDatos.ini and the desktop shortcut for the
# folder it installs into. Setup gives the database it places a new
# administrator's password of its own and shows it once, so the password of the
# package's empty database (VORLIM_ADMIN_PASSWORD, else one vorlim-dbinit makes)
# is never the store's. OUT must not exist yet, or be a package made before.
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
cp "$build/tools/vorlim-dbinit" "$out/SetupFiles/vorlim-dbinit"
mkdir -p "$out/SetupFiles/db"
(cd "$src/db" && find . -type f \( -name '*.sql' -o -name '*.csv' \) -print0 |
    xargs -0 cp --parents -t "$out/SetupFiles/db")

cat > "$out/SetupFiles/Vorlim.ini" <<'INI'
[BaseDeDatos]
Password=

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
