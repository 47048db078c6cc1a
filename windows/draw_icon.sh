#!/bin/sh
# Draws windows/aggression-inventory.ico (ImageMagick): the text screen in
# its blue with the double frame, a statement's lines and the yes and no.
set -e
cd "$(dirname "$0")"
convert -size 256x256 xc:none -fill '#0000AA' -draw 'roundrectangle 8,8 247,247 24,24' \
  -fill none -stroke '#AAAAAA' -strokewidth 8 -draw 'rectangle 32,32 223,223' \
  -strokewidth 4 -draw 'rectangle 46,46 209,209' \
  -stroke none -fill '#FFFF55' -draw 'rectangle 70,80 186,96' -draw 'rectangle 70,120 160,136' \
  -fill '#55FF55' -draw 'rectangle 70,160 100,190' -fill '#FF5555' -draw 'rectangle 156,160 186,190' \
  -define icon:auto-resize=256,48,32,16 aggression-inventory.ico
