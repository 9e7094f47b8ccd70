#!/usr/bin/env bash
# Draws Verrowin's artwork from scratch and writes it into resources/:
#
#   resources/background.bmp                 732 x 273, 256 colours (BMP3)
#   resources/verrowin.ico                   32 x 32 and 16 x 16, 16 colours
#   resources/icons/verrowin-<N>.png         16, 32, 48, 64, 128 and 256 for the desktop
#
# Needs ImageMagick 6 ("convert") and fontconfig ("fc-match"), with the
# fonts of the Debian packages fonts-urw-base35 and fonts-dejavu-core:
#
#   apt-get install imagemagick fontconfig fonts-urw-base35 fonts-dejavu-core
#
# Nothing here is random and no time stamps are written, so running the script
# again on the same machine gives the same files byte for byte. The build does
# not run it; the images are committed.
#
# Usage: tools/make-artwork.sh [--preview DIR]
#   --preview DIR  also writes mock-ups of the closed and the widened window
#                  (the control places drawn over the artwork) into DIR.
# Numbers and coordinate pairs are left unquoted on purpose, to be split.
# shellcheck disable=SC2086
set -euo pipefail

preview=
if [ "${1:-}" = --preview ]; then
    preview=${2:?--preview needs a folder}
    mkdir -p "$preview"
    preview=$(cd "$preview" && pwd)
fi
cd "$(dirname "$0")/.."
out=resources

for tool in convert fc-match; do
    command -v "$tool" >/dev/null || {
        echo "make-artwork: $tool is missing (see the top of this script)" >&2
        exit 1
    }
done

# The font file for a fontconfig pattern; refuses a silent substitute.
font() {
    local family=${1%%:*} got
    got=$(fc-match -f '%{family}|%{file}' "$1")
    case "${got%%|*}" in
        *"$family"*) printf '%s' "${got#*|}" ;;
        *) echo "make-artwork: font '$1' is not installed" >&2; exit 1 ;;
    esac
}
LOGO_FONT=$(font 'URW Bookman:style=Demi Italic')
TAG_FONT=$(font 'DejaVu Sans:style=Bold')
UI_FONT=$(font 'DejaVu Sans:style=Book')

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Plain, reproducible output: no dates, no comments, no colour profiles.
IM=(convert -define 'png:exclude-chunks=date,time')

W=732   # bitmap width
H=273   # bitmap height
S=4     # the drawings are made at S times the size and scaled down

# ---------------------------------------------------------------------------
# The ground: a fine 2/2 twill in dark teal under a soft light from the upper
# left. The weave's threads are 3 pixels wide; each thread that lies on top is
# lit in the middle and shaded at its edges, which gives the diagonal ribs. The
# right part (the song list's panel) sits a little deeper, shaded along the
# groove that parts it from the editing panel.
# ---------------------------------------------------------------------------
"${IM[@]}" -size ${W}x${H} xc:gray -colorspace gray -fx "
    ta = floor(i/3); tb = floor(j/3); xa = i%3; yb = j%3;
    warp = ((ta + tb) % 4 < 2);
    sa = (xa == 0)*(-1) + (xa == 1)*1 + (xa == 2)*0.3;
    sb = (yb == 0)*(-1) + (yb == 1)*1 + (yb == 2)*0.3;
    weave = 2.4*(warp*sa + (1 - warp)*sb);
    dx = (i - 190)/430; dy = (j - 70)/250;
    light = 4*exp(-(dx*dx + dy*dy)) - 2;
    panel = (i >= 372)*(-1.2 - 2.5*exp(-(i - 372)/6));
    0.5 + (weave + light + panel)/255" -depth 16 "$tmp/relief.miff"
"${IM[@]}" -size ${W}x${H} xc:'rgb(14,83,83)' "$tmp/relief.miff" \
    -fx 'u + (v - 0.5)' "$tmp/ground.png"

# ---------------------------------------------------------------------------
# Small drawing helpers; they print MVG in bitmap pixels (the canvas is
# scaled by S when drawn).
# ---------------------------------------------------------------------------

# note X Y COLOUR: an eighth note, head centred at X,Y, stem up, one flag.
note() {
    local x=$1 y=$2 c=$3
    cat <<EOF
push graphic-context
  fill '$c' stroke none
  translate $x,$y
  push graphic-context rotate -20 ellipse 0,0 3.1,2.2 0,360 pop graphic-context
  rectangle 2.2,-12 3.1,-0.6
  path 'M 2.2,-12 C 3.5,-8.5 7.5,-8 6.2,-3.2 C 6.0,-6.2 4.6,-7.2 2.2,-8.2 Z'
pop graphic-context
EOF
}

# notes X Y COLOUR: two eighth notes under one beam, the second a step higher.
notes() {
    local x=$1 y=$2 c=$3
    cat <<EOF
push graphic-context
  fill '$c' stroke none
  translate $x,$y
  push graphic-context rotate -20 ellipse 0,0 3.1,2.2 0,360 pop graphic-context
  push graphic-context translate 10,-2.5 rotate -20 ellipse 0,0 3.1,2.2 0,360 pop graphic-context
  rectangle 2.2,-13 3.1,-0.6
  rectangle 12.2,-15.5 13.1,-3.1
  polygon 2.2,-13 13.1,-15.5 13.1,-13.2 2.2,-10.7
pop graphic-context
EOF
}

# diamond X Y R COLOUR
diamond() {
    awk -v x="$1" -v y="$2" -v r="$3" -v c="$4" 'BEGIN {
        printf "fill \x27%s\x27 stroke none polygon %g,%g %g,%g %g,%g %g,%g\n",
            c, x, y - r, x + r, y, x, y + r, x - r, y }'
}

# dot X Y R COLOUR
dot() {
    awk -v x="$1" -v y="$2" -v r="$3" -v c="$4" 'BEGIN {
        printf "fill \x27%s\x27 stroke none circle %g,%g %g,%g\n", c, x, y, x + r, y }'
}

GOLD='#D2AE55'
GOLD_DIM='#D2AE5588'
GOLD_PALE='#F4DC8C'

# ---------------------------------------------------------------------------
# The ornaments. On the editing panel: a fine gold rule along the edge and a
# sound wave beside the logo. Then the groove that parts the panels, and on the
# song list's panel a sunken bed with a double gold rule around the list, a
# small keyboard in the left margin and a cartridge, notes and a level meter in
# the right margin.
# ---------------------------------------------------------------------------
{
    echo "viewbox 0 0 $((W * S)) $((H * S))"
    echo "push graphic-context"
    echo "scale $S,$S"
    echo "stroke-antialias 1"

    # The groove between the two panels.
    echo "fill '#032626d0' stroke none rectangle 368,0 369,$H"
    echo "fill '#2a7c7870' stroke none rectangle 369,0 370,$H"

    # The editing panel: a fine double rule just inside the window's edge,
    # and a sound wave engraved into the ground beside the logo.
    echo "fill none stroke '$GOLD_DIM' stroke-width 0.8 rectangle 2.5,2.5 362.5,270.5"
    echo "fill none stroke '#D2AE5540' stroke-width 0.6 rectangle 0.3,0.3 364.7,272.7"
    for c in "2.5 2.5" "362.5 2.5" "2.5 270.5" "362.5 270.5"; do
        set -- $c
        diamond "$1" "$2" 2.2 "$GOLD"
    done
    awk 'BEGIN {
        for (pass = 0; pass < 2; pass++) {
            printf "fill none stroke \x27%s\x27 stroke-width 0.9 polyline", pass ? "#3c908a90" : "#02222290"
            for (x = 266; x <= 358; x += 0.5) {
                t = (x - 266) / 92
                e = sin(3.1416 * t); e = e * e * (1.15 - 0.6 * t)
                y = 233 + 8 * e * sin(6.2832 * (7 * t + 2.5 * t * t))
                printf " %.2f,%.2f", x, y + (pass ? 0 : 1)
            }
            printf "\n"
        }
    }'

    # The sunken bed of the song list (the box itself covers 416..672 x 8..256).
    echo "fill '#05303090' stroke none rectangle 413,5 676,260"
    echo "fill '#021e1ec0' rectangle 414,6 675,7 rectangle 414,6 415,259"
    echo "fill '#3a8c8870' rectangle 414,258 676,259 rectangle 674,6 675,259"

    # Double gold rule, corner studs, and a jewel at the middle of the top and
    # the bottom edge.
    echo "fill none stroke '$GOLD' stroke-width 1 rectangle 410.5,2.5 679.5,263.5"
    echo "fill none stroke '$GOLD_DIM' stroke-width 0.6 rectangle 408.3,0.3 681.7,265.7"
    for c in "410.5 2.5" "679.5 2.5" "410.5 263.5" "679.5 263.5"; do
        set -- $c
        diamond "$1" "$2" 3 "$GOLD_PALE"
        dot "$1" "$2" 0.9 '#6a4c10'
    done
    diamond 545 263.5 4.5 "$GOLD_PALE"
    diamond 545 263.5 2 '#8a6418'
    for dx in -11 -7 7 11; do
        dot $((545 + dx)) 263.5 1.1 "$GOLD"
    done
    diamond 545 2.5 2.6 "$GOLD_PALE"
    # A tail of fine gold below the bottom rule.
    echo "fill none stroke '$GOLD_DIM' stroke-width 0.7"
    echo "path 'M 492,268.5 C 515,268.5 530,271 545,271 C 560,271 575,268.5 598,268.5'"

    # The keyboard: 29 white keys down the left margin, the black keys at the
    # back (the side of the groove), C D E F G A B from the bottom up.
    kx0=377; kx1=404; ky0=18; kp=8; nkeys=29
    echo "fill '#062c2c' stroke none rectangle $((kx0 - 1)),$((ky0 - 1)) $((kx1 + 1)),$((ky0 + nkeys * kp))"
    for ((k = 0; k < nkeys; k++)); do
        y=$((ky0 + k * kp))
        echo "fill '#3f8a84' rectangle $kx0,$y $kx1,$((y + kp - 2))"
        echo "fill '#59a29a' rectangle $kx0,$y $kx1,$((y + 1))"
        echo "fill '#2a6c68' rectangle $((kx1 - 3)),$y $kx1,$((y + kp - 2))"
    done
    # Key k counts from the top, so its note, counted from the bottom, is
    # nkeys-1-k; 0 is a C and 6 a B. A black key sits on the line above every
    # C, D, F, G and A.
    for ((k = 1; k < nkeys; k++)); do
        case $(((nkeys - 1 - k) % 7)) in 0 | 1 | 3 | 4 | 5)
            yb=$((ky0 + k * kp))
            echo "fill '#031818' rectangle $kx0,$((yb - 4)) $((kx0 + 16)),$((yb + 2))"
            echo "fill '#1f4e4e' rectangle $((kx0 + 13)),$((yb - 3)) $((kx0 + 15)),$((yb + 1))"
            ;;
        esac
    done

    # The cartridge at the top of the right margin.
    cx=689; cy=18
    echo "fill '#021c1c90' stroke none path 'M $((cx + 2)),$((cy + 2)) h 36 v 40 l -3,3 h -30 l -3,-3 Z'"
    echo "fill '#0b4444' stroke '#3b8a86' stroke-width 0.8 path 'M $cx,$cy h 36 v 40 l -3,3 h -30 l -3,-3 Z'"
    echo "fill '#083a3a' stroke none rectangle $((cx + 2)),$((cy + 2)) $((cx + 6)),$((cy + 38))"
    echo "fill '#083a3a' rectangle $((cx + 30)),$((cy + 2)) $((cx + 34)),$((cy + 38))"
    for ((r = 0; r < 6; r++)); do
        ry=$((cy + 6 + r * 5))
        echo "fill '#2f7a76' rectangle $((cx + 3)),$ry $((cx + 5)),$((ry + 1))"
        echo "fill '#2f7a76' rectangle $((cx + 31)),$ry $((cx + 33)),$((ry + 1))"
    done
    echo "fill '#c9a24a' stroke '#f0d88a' stroke-width 0.6 rectangle $((cx + 8)),$((cy + 5)) $((cx + 28)),$((cy + 29))"
    echo "fill '#a98430' stroke none rectangle $((cx + 8)),$((cy + 23)) $((cx + 28)),$((cy + 29))"
    notes $((cx + 11)) $((cy + 21)) '#2a1a04'
    echo "fill '#052828' stroke none rectangle $((cx + 9)),$((cy + 34)) $((cx + 27)),$((cy + 37))"

    # Notes drifting down the right margin.
    note 700 92 "$GOLD_DIM"
    notes 703 125 "$GOLD_DIM"
    note 712 158 "$GOLD_DIM"

    # A level meter of five bars at the foot of the right margin.
    heights=(8 13 10 15 6)
    for ((b = 0; b < 5; b++)); do
        bx=$((688 + b * 7))
        for ((s = 0; s < 16; s++)); do
            sy=$((252 - s * 4))
            if ((s < heights[b])); then
                if ((s >= 12)); then col='#f2d27a'; elif ((s >= 8)); then col='#c9a24a'; else col='#4aa496'; fi
            else
                col='#0a4646'
            fi
            echo "fill '$col' stroke none rectangle $bx,$((sy - 2)) $((bx + 4)),$sy"
        done
        pk=$((heights[b] + 1))
        echo "fill '#f8e8a8' rectangle $bx,$((252 - pk * 4 - 2)) $((bx + 4)),$((252 - pk * 4))"
    done

    echo "pop graphic-context"
} >"$tmp/ornaments.mvg"

"${IM[@]}" -size $((W * S))x$((H * S)) xc:none -draw "$(<"$tmp/ornaments.mvg")" "$tmp/ornaments.png"

# ---------------------------------------------------------------------------
# The logo: "Verrowin" with a tall initial, in bevelled gold with a dark rim
# and a drop shadow, a swash under the word, two notes above it and the
# version at the foot. Drawn large on its own, then fitted into the click area
# of the About box (152, 200, 105 x 65).
# ---------------------------------------------------------------------------
LW=560 LH=300
"${IM[@]}" -size ${LW}x${LH} xc:black -fill white -font "$LOGO_FONT" \
    -pointsize 176 -annotate +8+176 V -pointsize 94 -annotate +118+176 errowin \
    -draw "path 'M 36,198 C 150,178 330,176 470,186 C 330,186 160,192 36,206 Z'" \
    -draw "push graphic-context translate 392,86 rotate -12
           ellipse 0,0 15,10 0,360  ellipse 56,-10 15,10 0,360
           pop graphic-context" \
    -stroke white -strokewidth 8 -draw "line 405,80 404,18  line 461,69 460,8" \
    -stroke none -draw "polygon 400,14 464,2 464,22 400,34" \
    "$tmp/logo-mask.png"
"${IM[@]}" -size 1x60 gradient:'#FFF8D0-#F4D070' \
    \( -size 1x70 gradient:'#F0C050-#C88A20' \) \
    \( -size 1x50 gradient:'#9A6410-#E8B040' \) \
    \( -size 1x120 xc:'#E8B040' \) -append \
    -scale ${LW}x${LH}\! -roll +0+52 "$tmp/logo-gold.png"
"${IM[@]}" "$tmp/logo-mask.png" -blur 0x3 -shade 135x35 -auto-level "$tmp/logo-shade.png"
"${IM[@]}" "$tmp/logo-gold.png" "$tmp/logo-shade.png" -compose Overlay -composite \
    "$tmp/logo-mask.png" -alpha off -compose CopyOpacity -composite "$tmp/logo-face.png"
# The version, plain pale gold.
"${IM[@]}" -size ${LW}x${LH} xc:black -fill white -font "$TAG_FONT" -pointsize 46 \
    -gravity northeast -annotate +40+218 'v1.2' "$tmp/tag-mask.png"
"${IM[@]}" -size ${LW}x${LH} xc:'#FFF2A8' "$tmp/tag-mask.png" -alpha off \
    -compose CopyOpacity -composite "$tmp/tag-face.png"
# Rim and shadow around both.
"${IM[@]}" "$tmp/logo-mask.png" "$tmp/tag-mask.png" -compose Lighten -composite "$tmp/all-mask.png"
"${IM[@]}" "$tmp/all-mask.png" -morphology Dilate Disk:5 -blur 0x1 "$tmp/rim-mask.png"
"${IM[@]}" -size ${LW}x${LH} xc:'#1E1204' "$tmp/rim-mask.png" -alpha off \
    -compose CopyOpacity -composite "$tmp/rim.png"
"${IM[@]}" "$tmp/rim-mask.png" -morphology Dilate Disk:2 -blur 0x5 -evaluate multiply 0.75 "$tmp/shadow-mask.png"
"${IM[@]}" -size ${LW}x${LH} xc:black "$tmp/shadow-mask.png" -alpha off \
    -compose CopyOpacity -composite -background none -page +7+8 -flatten "$tmp/shadow.png"
"${IM[@]}" "$tmp/shadow.png" "$tmp/rim.png" -composite "$tmp/logo-face.png" -composite \
    "$tmp/tag-face.png" -composite -trim +repage \
    -resize $(((105 - 2) * S))x$(((65 - 2) * S)) \
    -background none -gravity center -extent $((105 * S))x$((65 * S)) "$tmp/logo.png"

# ---------------------------------------------------------------------------
# Put it together and reduce to 256 colours.
# ---------------------------------------------------------------------------
"${IM[@]}" "$tmp/ornaments.png" "$tmp/logo.png" -geometry +$((152 * S))+$((200 * S)) -composite \
    -filter Box -resize ${W}x${H}\! "$tmp/overlay.png"
"${IM[@]}" "$tmp/ground.png" "$tmp/overlay.png" -composite -alpha off \
    -dither None -colors 256 -type Palette -compress None "BMP3:$out/background.bmp"

# ---------------------------------------------------------------------------
# The icon: the logo's gold V on a bevelled teal tile; at the larger sizes a
# faint five-line staff runs across the tile behind the V.
# icon_master SIZE STAFF: drawn at 8 times SIZE, in units of SIZE/32 where
# shapes are placed by hand.
# ---------------------------------------------------------------------------
icon_master() {
    local n=$1 staff=$2 z=$(($1 * 8))
    local r=$((z * 3 / 16)) m=$((z / 32)) u=$((z / 32))
    local tile="roundrectangle $m,$m $((z - m - 1)),$((z - m - 1)) $r,$r"
    # The tile: a teal gradient, lit from the upper left, with a dark rim.
    "${IM[@]}" -size ${z}x${z} xc:none -fill white -draw "$tile" "$tmp/tile-mask.png"
    "${IM[@]}" -size ${z}x${z} gradient:'#1F7A76-#0A4040' "$tmp/tile-mask.png" -alpha off \
        -compose CopyOpacity -composite "$tmp/tile.png"
    "${IM[@]}" "$tmp/tile-mask.png" -blur 0x$((z / 24)) -shade 135x50 -auto-level \
        "$tmp/tile-mask.png" -alpha off -compose CopyOpacity -composite "$tmp/tile-shade.png"
    "${IM[@]}" "$tmp/tile.png" \( "$tmp/tile-shade.png" -channel A -evaluate multiply 0.55 +channel \) \
        -compose Overlay -composite "$tmp/tile.png"
    if [ "$staff" = yes ]; then
        local lines='' k
        for ((k = 0; k < 5; k++)); do
            lines+=" rectangle 0,$(((10 + k * 3) * u)) $z,$(((10 + k * 3) * u + u - 1))"
        done
        "${IM[@]}" "$tmp/tile.png" \( -size ${z}x${z} xc:none -fill '#5FB0A880' -draw "$lines" \) \
            -compose Over -composite "$tmp/tile.png"
    fi
    "${IM[@]}" "$tmp/tile.png" \( -size ${z}x${z} xc:none -fill none -stroke '#021e1e' \
        -strokewidth $((z / 32)) -draw "$tile" \) -compose Over -composite "$tmp/tile.png"
    # The V, fitted into the middle of the tile.
    local box=$((z * 74 / 100))
    [ "$staff" = no ] && box=$((z * 88 / 100))
    "${IM[@]}" -background black -fill white -font "$LOGO_FONT" -pointsize $((z * 2)) label:V \
        -trim +repage -resize ${box}x${box} "$tmp/v-glyph.png"
    "${IM[@]}" -size ${z}x${z} xc:black "$tmp/v-glyph.png" -gravity center \
        -geometry +$((z / 40))+$((z / 48)) -composite "$tmp/v-mask.png"
    "${IM[@]}" -size ${z}x${z} gradient:'#FFF4C0-#D89830' "$tmp/v-mask.png" -alpha off \
        -compose CopyOpacity -composite "$tmp/v-face.png"
    "${IM[@]}" "$tmp/v-mask.png" -blur 0x$((z / 64 + 1)) -shade 135x40 -auto-level \
        "$tmp/v-mask.png" -alpha off -compose CopyOpacity -composite "$tmp/v-shade.png"
    "${IM[@]}" "$tmp/v-face.png" "$tmp/v-shade.png" -compose Overlay -composite \
        "$tmp/v-mask.png" -alpha off -compose CopyOpacity -composite "$tmp/v-face.png"
    "${IM[@]}" "$tmp/v-mask.png" -morphology Dilate Disk:$((z / 40 + 1)) "$tmp/v-rim-mask.png"
    "${IM[@]}" -size ${z}x${z} xc:'#1a0e02' "$tmp/v-rim-mask.png" -alpha off \
        -compose CopyOpacity -composite "$tmp/v-rim.png"
    "${IM[@]}" "$tmp/tile.png" "$tmp/v-rim.png" -compose Over -composite \
        "$tmp/v-face.png" -composite \
        \( "$tmp/tile-mask.png" \) -compose DstIn -composite \
        -filter Box -resize ${n}x${n}\! "$tmp/icon-$n.png"
}

for n in 256 128 64 48 32; do
    icon_master $n yes
done
icon_master 16 no

mkdir -p "$out/icons"
for n in 16 32 48 64 128 256; do
    "${IM[@]}" "$tmp/icon-$n.png" -strip "PNG32:$out/icons/verrowin-$n.png"
done

# 16 colours each, with a one-bit mask; quantized in the same run that writes
# the icon, so that the images reach the writer as palette images.
"${IM[@]}" \( "$tmp/icon-32.png" -channel A -threshold 50% +channel -dither None -colors 16 \) \
    \( "$tmp/icon-16.png" -channel A -threshold 50% +channel -dither None -colors 16 \) \
    "ICO:$out/verrowin.ico"

# ---------------------------------------------------------------------------
# Mock-ups for checking the artwork by eye.
# ---------------------------------------------------------------------------
if [ -n "$preview" ]; then
    {
        echo "fill '#ffffff' stroke '#808080' stroke-width 1"
        for r in "8 8 185 106" "200 8 153 107" "8 120 185 21" "200 120 153 21" \
                 "8 144 146 19" "8 168 25 25" "56 168 25 25"; do
            set -- $r
            echo "rectangle $1,$2 $(($1 + $3 - 1)),$(($2 + $4 - 1))"
        done
        echo "fill '#d4d0c8' rectangle 32,168 48,192 rectangle 80,168 96,192"
        echo "fill '#d4d0c8' stroke '#404040' rectangle 208,152 264,176"
        echo "fill '#004040' stroke none"
        for r in "272 152" "104 168" "8 224" "8 240"; do
            set -- $r
            echo "rectangle $1,$2 $(($1 + 14)),$(($2 + 16))"
        done
        echo "fill '#ffffff' stroke '#808080' rectangle 273,153 285,165 rectangle 105,169 117,181 rectangle 9,225 21,237 rectangle 9,241 21,253"
        echo "fill '#004000' stroke none rectangle 416,8 672,256"
    } >"$tmp/controls.mvg"
    "${IM[@]}" "$out/background.bmp" -draw "$(<"$tmp/controls.mvg")" \
        -fill '#000000' -font "$UI_FONT" -pointsize 11 -annotate +225+169 Save \
        -fill '#FFFF80' -pointsize 11 \
        -font "$UI_FONT" -annotate +288+165 'Side Bar' -annotate +120+180 'Song Fade Out' \
        -annotate +24+236 'Play in Winamp' -annotate +24+252 'Play in ZD-spc' \
        -font "$TAG_FONT" -annotate +8+206 Mins -annotate +56+206 Seconds \
        -fill '#80FF80' -font "$UI_FONT" -annotate +420+22 '..Songs.txt Not Found..' \
        "$tmp/mock.png"
    "${IM[@]}" "$tmp/mock.png" "$preview/open.png"
    "${IM[@]}" "$tmp/mock.png" -crop 366x${H}+0+0 +repage "$preview/closed.png"
    "${IM[@]}" "$out/background.bmp" "$preview/background.png"
    "${IM[@]}" "$out/verrowin.ico[0]" "$preview/icon-32.png"
    "${IM[@]}" "$out/verrowin.ico[1]" "$preview/icon-16.png"
fi
