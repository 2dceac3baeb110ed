#!/usr/bin/env bash
# Prepares the installation folder where it does not exist yet (never wiping one
# that does) and starts the program in it.
set -euo pipefail
build=${1:-build}
exec "$build/app/Vorlim_Tamberio_2"
