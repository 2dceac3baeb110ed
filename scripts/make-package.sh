#!/usr/bin/env bash
# Assembles the installation package that Setup installs from:
#
#   scripts/make-package.sh [BUILD] [OUT] [INSTALL_DIR]
#
#   OUT/Setup
#   OUT/trashdll.dll                     the empty store database (made by vorlim-dbinit)
#   OUT/SetupFiles/Vorlim_Tamberio_2     the program
#   OUT/SetupFiles/BaseDeDatos.ini       naming INSTALL_DIR/Db
#   OUT/SetupFiles/Vorlim.ini            the installation's settings with their shipped values
#   OUT/SetupFiles/Vorlim Tamberio 2.desktop
#   OUT/SetupFiles/Reportes/*.vtr        the report templates
#
# INSTALL_DIR is where the workstations will have the program: $VORLIM_HOME, else
# $HOME/Vorlim_Tamberio_2 (Setup installs there; the shortcut and BaseDeDatos.ini
# name it). The administrator's password of the empty database comes from
# VORLIM_ADMIN_PASSWORD, else vorlim-dbinit makes one and prints it once.
# OUT must not exist yet, or be a package made before.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
out=${2:-$build/package}
home=${3:-${VORLIM_HOME:-$HOME/Vorlim_Tamberio_2}}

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
printf '%s\r\n' "$home/Db" > "$out/SetupFiles/BaseDeDatos.ini"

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

[CorreoAlterno]
Remitente=
Servidor=
Usuario=
Password=
INI

# Desktop entries quote arguments with double quotes and escape \ " ` $.
quote() { local s=${1//\\/\\\\}; s=${s//\"/\\\"}; s=${s//\`/\\\`}; s=${s//\$/\\\$}; printf '"%s"' "$s"; }
desktop="$out/SetupFiles/Vorlim Tamberio 2.desktop"
{
    echo '[Desktop Entry]'
    echo 'Type=Application'
    echo 'Name=Vorlim Tamberio 2'
    echo 'Comment=Punto de venta y administración de la refaccionaria'
    echo "Exec=env $(quote "VORLIM_HOME=$home") $(quote "$home/Vorlim_Tamberio_2")"
    echo "Path=$home"
    echo 'Terminal=false'
    echo 'Categories=Office;Finance;'
} > "$desktop"
chmod 755 "$desktop"

shopt -s nullglob
for t in "$src"/templates/*.vtr; do cp "$t" "$out/SetupFiles/Reportes/"; done

echo "Package ready in $out: cd \"$out\" && ./Setup"
