#!/usr/bin/env bash
# A real print queue for the printing tests: starts the CUPS scheduler when none
# runs and adds the queue "Caja" on the virtual PDF printer (cups-pdf), as the
# default printer. cups-pdf writes each job as a PDF to the folder its "Out"
# setting names (${HOME}/PDF on Debian). Needs root; CI runs it before the tests.
set -euo pipefail
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
if ! lpstat -r 2>/dev/null | grep -q 'is running'; then
    $sudo mkdir -p /run/cups
    $sudo /usr/sbin/cupsd
    for _ in $(seq 1 40); do
        lpstat -r 2>/dev/null | grep -q 'is running' && break
        sleep 0.25
    done
fi
# pdftocairo turns the program's PDF into PostScript for cups-pdf keeping each
# font's character map, so the text of the PDF that comes out can be read back
# (the default renderer makes bitmap fonts whose text reads as garbage).
$sudo lpadmin -p Caja -E -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd \
    -o pdftops-renderer-default=pdftocairo 2>/dev/null
$sudo lpadmin -d Caja
lpstat -p Caja -d
