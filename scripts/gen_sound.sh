#!/usr/bin/env bash
# Writes the game's sounds (one WAV per sound role, plus the looping music) under resources/sound/
# with sox. The files are committed; run this again after changing a sound.
#   scripts/gen_sound.sh        (needs: sox)
set -euo pipefail
OUT="$(cd "$(dirname "$0")/.." && pwd)/resources/sound"
mkdir -p "$OUT"
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT
RATE=22050
S=(sox -q -n -r "$RATE" -c 1 -b 16)

# note FILE SEMITONES_FROM_A4 SECONDS [VOLUME] [TIMBRE]: one plucked (or other) note, faded out.
note() {
  local file=$1 semis=$2 len=$3 vol=${4:-0.6} timbre=${5:-pluck}
  "${S[@]}" "$file" synth "$len" "$timbre" "%$semis" fade 0.005 "$len" "$(awk "BEGIN { print $len * 0.6 }")" vol "$vol"
}
# rest FILE SECONDS
rest() { "${S[@]}" "$1" trim 0 "$2"; }
# seq OUT IN...: the inputs one after another
seq_() { local out=$1; shift; sox -q "$@" "$out"; }
# mix OUT IN...: the inputs on top of each other
mix() { local out=$1; shift; sox -q -m "$@" "$out"; }
# finish NAME IN: normalise a little below full scale and write the role's file
finish() { sox -q "$2" "$OUT/$1.wav" gain -n -3; }

# --- effects ---------------------------------------------------------------------------------
"${S[@]}" "$TMP/tap.wav" synth 0.07 sine 1320 sine 660 fade 0.002 0.07 0.06 vol 0.5
finish ButtonTap "$TMP/tap.wav"

note "$TMP/c1.wav" 22 0.09 0.6 sine
note "$TMP/c2.wav" 27 0.22 0.6 sine
seq_ "$TMP/coin.wav" "$TMP/c1.wav" "$TMP/c2.wav"
finish CoinExchange "$TMP/coin.wav"

"${S[@]}" "$TMP/swoosh.wav" synth 0.28 pinknoise band 2200 1800 fade q 0.08 0.28 0.18 vol 0.5
finish PreviewCard "$TMP/swoosh.wav"

"${S[@]}" "$TMP/pop.wav" synth 0.14 sine 420-880 fade 0.005 0.14 0.08 vol 0.6
finish DialogBox "$TMP/pop.wav"

for i in 1 2 3 4 5 6; do
  "${S[@]}" "$TMP/r$i.wav" synth 0.045 whitenoise band $((1400 + i * 250)) 900 fade 0.002 0.045 0.035 vol 0.7
  rest "$TMP/g$i.wav" "0.0$((3 + i % 4))"
done
seq_ "$TMP/roll.wav" "$TMP/r1.wav" "$TMP/g1.wav" "$TMP/r2.wav" "$TMP/g2.wav" "$TMP/r3.wav" "$TMP/g3.wav" \
  "$TMP/r4.wav" "$TMP/g4.wav" "$TMP/r5.wav" "$TMP/g5.wav" "$TMP/r6.wav"
finish RollDice "$TMP/roll.wav"

"${S[@]}" "$TMP/hop.wav" synth 0.06 pluck %-2 fade 0.002 0.06 0.05 vol 0.7
finish PawnMovement "$TMP/hop.wav"

note "$TMP/w1.wav" 3 0.14; note "$TMP/w2.wav" 7 0.14; note "$TMP/w3.wav" 10 0.14; note "$TMP/w4.wav" 15 0.6
seq_ "$TMP/won_mel.wav" "$TMP/w1.wav" "$TMP/w2.wav" "$TMP/w3.wav" "$TMP/w4.wav"
note "$TMP/wc1.wav" 3 1.02 0.25 sine; note "$TMP/wc2.wav" 7 1.02 0.2 sine
mix "$TMP/won.wav" "$TMP/won_mel.wav" "$TMP/wc1.wav" "$TMP/wc2.wav"
finish WonGame "$TMP/won.wav"

note "$TMP/l1.wav" 7 0.3; note "$TMP/l2.wav" 3 0.3; note "$TMP/l3.wav" 0 0.3; note "$TMP/l4.wav" -2 0.8
seq_ "$TMP/lost.wav" "$TMP/l1.wav" "$TMP/l2.wav" "$TMP/l3.wav" "$TMP/l4.wav"
finish LostGame "$TMP/lost.wav"

note "$TMP/ta1.wav" 3 0.12 0.6 sine; note "$TMP/ta2.wav" 10 0.3 0.6 sine
seq_ "$TMP/ta.wav" "$TMP/ta1.wav" "$TMP/ta2.wav"
finish TradeAccepted "$TMP/ta.wav"
note "$TMP/td1.wav" -2 0.14 0.6 square; note "$TMP/td2.wav" -7 0.3 0.6 square
seq_ "$TMP/td_raw.wav" "$TMP/td1.wav" "$TMP/td2.wav"
sox -q "$TMP/td_raw.wav" "$TMP/td.wav" lowpass 1200
finish TradeDeclined "$TMP/td.wav"

note "$TMP/b1.wav" 15 0.08 0.5 sine; note "$TMP/b2.wav" 22 0.35 0.6 sine
"${S[@]}" "$TMP/bn.wav" synth 0.06 whitenoise band 5000 2000 fade 0.002 0.06 0.05 vol 0.25
seq_ "$TMP/bought_mel.wav" "$TMP/b1.wav" "$TMP/b2.wav"
mix "$TMP/bought.wav" "$TMP/bought_mel.wav" "$TMP/bn.wav"
finish BoughtSite "$TMP/bought.wav"

"${S[@]}" "$TMP/k.wav" synth 0.07 pluck %-21 fade 0.001 0.07 0.06 vol 0.9
rest "$TMP/kg.wav" 0.09
seq_ "$TMP/build.wav" "$TMP/k.wav" "$TMP/kg.wav" "$TMP/k.wav" "$TMP/kg.wav" "$TMP/k.wav"
finish BuildHouse "$TMP/build.wav"

"${S[@]}" "$TMP/stamp.wav" synth 0.2 sine 140-60 fade 0.002 0.2 0.15 vol 0.9
finish MortgageProperty "$TMP/stamp.wav"

note "$TMP/s1.wav" 3 0.5 0.4; note "$TMP/s2.wav" 7 0.5 0.35; note "$TMP/s3.wav" 10 0.5 0.35
rest "$TMP/sg.wav" 0.06
seq_ "$TMP/s2d.wav" "$TMP/sg.wav" "$TMP/s2.wav"
seq_ "$TMP/s3d.wav" "$TMP/sg.wav" "$TMP/sg.wav" "$TMP/s3.wav"
mix "$TMP/success.wav" "$TMP/s1.wav" "$TMP/s2d.wav" "$TMP/s3d.wav"
finish Success "$TMP/success.wav"

"${S[@]}" "$TMP/slide.wav" synth 0.8 sine 1100-280 fade 0.01 0.8 0.2 vol 0.6
finish GoToJail "$TMP/slide.wav"

"${S[@]}" "$TMP/up.wav" synth 0.35 sine 650-1000 vol 0.5
"${S[@]}" "$TMP/down.wav" synth 0.35 sine 1000-650 vol 0.5
seq_ "$TMP/siren_raw.wav" "$TMP/up.wav" "$TMP/down.wav" "$TMP/up.wav" "$TMP/down.wav"
sox -q "$TMP/siren_raw.wav" "$TMP/siren.wav" fade 0.02 1.4 0.2
finish PoliceSiren "$TMP/siren.wav"

note "$TMP/m1.wav" 10 0.07 0.6 sine; rest "$TMP/mg.wav" 0.04; note "$TMP/m2.wav" 15 0.12 0.6 sine
seq_ "$TMP/chat.wav" "$TMP/m1.wav" "$TMP/mg.wav" "$TMP/m2.wav"
finish ChatRecieved "$TMP/chat.wav"

# --- music: a light 16-second loop (C, Am, F, G twice), arpeggios over a soft bass ----------------
BEAT=0.25 # eighth notes at 120 beats a minute
chords=("-9 -5 -2 3" "-12 -9 -5 0" "-16 -12 -9 -4" "-14 -10 -7 -2")
bass=(-33 -36 -40 -38)
arps=()
basses=()
for pass in 0 1; do
  for c in 0 1 2 3; do
    read -r a b cc d <<<"${chords[$c]}"
    if [ "$pass" = 0 ]; then pattern=("$a" "$b" "$cc" "$d" "$cc" "$b" "$a" "$b"); else pattern=("$a" "$cc" "$d" "$cc" "$b" "$d" "$cc" "$b"); fi
    for k in "${!pattern[@]}"; do
      f="$TMP/arp_${pass}_${c}_$k.wav"
      note "$f" "$((pattern[k] + 12))" "$BEAT" 0.32
      arps+=("$f")
    done
    f="$TMP/bass_${pass}_$c.wav"
    note "$f" "${bass[$c]}" 2.0 0.5 sine
    basses+=("$f")
  done
done
seq_ "$TMP/arp.wav" "${arps[@]}"
seq_ "$TMP/bass.wav" "${basses[@]}"
mix "$TMP/music_raw.wav" "$TMP/arp.wav" "$TMP/bass.wav"
# Exactly 16 s, so the loop joins on the beat.
sox -q "$TMP/music_raw.wav" "$TMP/music.wav" trim 0 16 reverb 30 50 60
sox -q "$TMP/music.wav" "$TMP/music_cut.wav" trim 0 16
finish Music "$TMP/music_cut.wav"

ls "$OUT" | wc -l | xargs echo "sounds written:"
