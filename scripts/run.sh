#!/usr/bin/env bash
# Prepares the installation folder where it does not exist yet and starts the
# program in it. It never wipes an existing installation or its data.
set -euo pipefail
build=${1:-build}
src=$(cd "$(dirname "$0")/.." && pwd)
home=${VORLIM_HOME:-$HOME/Vorlim_Tamberio_2}
mkdir -p "$home"
for d in Db Reportes RestoreReports Imagenes CBBs XML Certificados CFDi; do mkdir -p "$home/$d"; done

if [ ! -f "$home/Db/Vorlim_Autopartes_DB.sqlite" ]; then
    echo "Making the store's empty database in $home/Db"
    "$build/tools/vorlim-dbinit" --schema-dir "$src/db" --sqlite "$home/Db/Vorlim_Autopartes_DB.sqlite"
fi
if [ ! -f "$home/BaseDeDatos.ini" ]; then
    printf '%s\r\n' "$home/Db" > "$home/BaseDeDatos.ini"
fi
if [ -d "$src/templates" ]; then
    for f in "$src"/templates/*; do
        [ -e "$f" ] || continue
        cp -n "$f" "$home/Reportes/" 2>/dev/null || true
        cp -n "$f" "$home/RestoreReports/" 2>/dev/null || true
    done
fi
export VORLIM_HOME="$home"
exec "$build/app/Vorlim_Tamberio_2"
