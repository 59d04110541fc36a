#!/usr/bin/env bash
# Renders the pictures of the documentation: a 256 x 128 thumbnail of every
# box type (docs/images/box_*.png) and the showcase gallery
# (docs/images/gallery_*.png), all with velmor-render and the demo's files,
# and the start-up dialog as it opens (docs/dialog.png); the author mode's
# timeline on a copy of the showcase, under Xvfb (docs/images/author_timeline.png).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh build > /dev/null
render="$PWD/build/velmor-render"
images="$PWD/docs/images"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

functions='
VLM_FnctSin   on      0 0 0 1
VLM_FnctTime  t       1 0 0
VLM_FnctSin   half    0 0 0 0.5
VLM_FnctSin   one     0 0 0 1
VLM_FnctSin   two     0 0 0 2
VLM_FnctSin   x       0 0 0 256
VLM_FnctSin   y       0 0 0 128
VLM_FnctSin   radius  0 0 0 70
VLM_FnctSin   zero    0 0 0 0
VLM_FnctSin   eyeX    0 0 0 0.9
VLM_FnctSin   eyeY    0 0 0 0.35
VLM_FnctSin   eyeZ    0 0 0 0.8
VLM_FnctSin   pull    0 0 0 3
VLM_FnctSin   speed   0 0 0 2.5'
surfaces='
VLM_Surface rock     "rock.jpg"
VLM_Surface bricks   "bricks.jpg"
VLM_Surface chrome   "chrome.jpg"
VLM_Surface amber    "amber.jpg"
VLM_Surface backdrop "backdrop.jpg"
VLM_Surface postcard "postcard.jpg"
VLM_Surface meltMap  "melt.bmp"
VLM_Surface logoPic  "logo.bmp"
VLM_Surface glow     "glow.bmp"
VLM_Surface spark    "spark.bmp"
VLM_Surface ring     "ring.bmp"'

# thumb KEYWORD "DECLARATION PARAMETERS" "WIRING LINES" TIMES
thumb() {
  local keyword="$1" declaration="$2" wiring="$3" times="$4"
  cat > "$work/$keyword.vlm" <<SCRIPT
[VLM_FX_Generator]
VLM_BoxCopier copy
$declaration
[/VLM_FX_Generator]
[VLM_Fonction]$functions
[/VLM_Fonction]
[VLM_Surface]$surfaces
[/VLM_Surface]
[CABLAGE]
$wiring
[/CABLAGE]
SCRIPT
  local count
  count=$(echo "$times" | tr ',' '\n' | wc -l)
  (cd demo && "$render" --script "$work/$keyword.vlm" --times "$times" --thumbnail --out "$work/frame_%d.png")
  mv "$work/frame_$((count - 1)).png" "$images/box_$keyword.png"
}

thumb VLM_BoxClearSurface "VLM_BoxClearSurface b" "copy OUT backdrop on on
b OUT on on" 0
thumb VLM_BoxCopier "VLM_BoxZoomer b" "copy OUT postcard on on" 0
thumb VLM_BoxInverseVideo "VLM_BoxInverseVideo b" "copy OUT postcard on on
b OUT on on" 0
thumb VLM_BoxZoomer "VLM_BoxZoomer b" "copy OUT backdrop on on
b OUT on on" 0
thumb VLM_BoxFader "VLM_BoxFader b sub" "copy OUT postcard on on
b OUT half on on" 0
thumb VLM_BoxDispersion "VLM_BoxDispersion b" "copy OUT postcard on on
b OUT OUT meltMap one on" 0
thumb VLM_BoxParasitize "VLM_BoxParasitize b" "copy OUT postcard on on
b OUT half on on" 0
thumb VLM_BoxXBlur "VLM_BoxXBlur b" "copy OUT postcard on on
b OUT half on on" 0
thumb VLM_BoxYBlur "VLM_BoxYBlur b 0" "copy OUT postcard on on
b OUT half on on" 0
thumb VLM_BoxRadialBlur "VLM_BoxRadialBlur b
VLM_BoxFader dark sub" "copy OUT postcard on on
dark OUT half on on
b OUT x y on on" 0
thumb VLM_BoxVoxelTunnel "VLM_BoxVoxelTunnel b hills.jpg" "b OUT rock t on on" 0,1,2,3
thumb VLM_BoxFDTunnel "VLM_BoxFDTunnel b" "b OUT bricks t on" 2
thumb VLM_BoxFDBoule "VLM_BoxFDBoule b" "b OUT amber t on on" 2
thumb VLM_BoxFDVoxel "VLM_BoxFDVoxel b" "b OUT bricks t on on" 2
thumb VLM_BoxDeformation "VLM_BoxDeformation b" "b OUT postcard t half one on on" 2
thumb VLM_BoxVoxelTwist "VLM_BoxVoxelTwist b ridges.jpg" "copy OUT backdrop on on
b OUT amber t on on" 2
thumb VLM_BoxVoxelEffect "VLM_BoxVoxelEffect b fire.pal" "b OUT t on" 4
thumb VLM_BoxEclair "VLM_BoxEclair b" "copy OUT postcard on on
b OUT t on on" 0
thumb VLM_BouleDeforme "VLM_BouleDeforme b" "copy OUT postcard on on
b OUT postcard x y radius on" 0
thumb VLM_BoxSprite "VLM_BoxSprite b add" "copy OUT backdrop on on
b OUT logoPic x y two one on" 0
thumb VLM_BoxObjet3D "VLM_BoxObjet3D b knot.lwo 2" "b OUT chrome eyeX eyeY eyeZ zero zero zero on on" 0
thumb VLM_BoxParticules "VLM_BoxParticules b 60" "b OUT spark t one on on" 0,0.1,0.2,0.3,0.4,0.5
thumb VLM_BoxParticules3D "VLM_BoxParticules3D b 300" "b OUT spark t pull speed on" 0,0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8,0.9,1
thumb VLM_Box_Explosion "VLM_Box_Explosion b" "b OUT postcard t on on" 0,1.5
thumb VLM_BoxAnimator "VLM_BoxAnimator b add 64" "copy OUT backdrop on on
b OUT ring x y two one on half" 0

# The showcase gallery, one frame from each scene.
(cd demo && "$render" --script demo.vlm --bpm 125 --times 6,10,17,28,34,41,47,56,65,76,79,86 \
  --thumbnail --out "$images/gallery_%d.png")
echo "Wrote $(ls "$images" | wc -l) pictures to docs/images/"
build/velmor-dialog-picture docs/dialog.png
echo "Wrote docs/dialog.png"

# The author mode's timeline: the showcase near 32 s, zoomed in, the kick
# table selected, a loop range over order 8, paused, the mouse on a lane.
cp -r demo "$work/showcase"
Xvfb :391 -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
export DISPLAY=:391
sleep 2
(cd "$work/showcase" && SDL_AUDIODRIVER=dummy exec "$OLDPWD/build/velmor" --author . >/dev/null 2>&1) &
velmor=$!
sleep 6
xdotool mousemove 120 400 click 1
sleep 3
xdotool key Tab mousemove 128 420 click 4 click 4 click 4 click 4
sleep 2
xdotool mousemove 200 280 keydown shift mousedown 1 mousemove 250 280 mousemove 330 280 mouseup 1 keyup shift
sleep 4
xdotool key space
sleep 2
xdotool mousemove 300 440
sleep 1
build/tests/velmor-xtool capture "$images/author_timeline.png" 0 0 512 480
kill "$velmor"
echo "Wrote docs/images/author_timeline.png"
