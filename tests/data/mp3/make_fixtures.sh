#!/usr/bin/env bash
# Regenerates the mp3 fixtures with real tools: lame encodes a tone with the
# settings named in each file name, id3v2 writes the tags. Every file is cut
# to its first frames (only the first frame header and the tags matter) so
# that it stays small. Needs: lame, id3v2, python3 (for the tone).
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# tone RATE CHANNELS SECONDS OUT: a 440 Hz sine as 16-bit PCM WAV.
tone() {
  python3 - "$@" <<'PY'
import math, struct, sys, wave
rate, channels, seconds, out = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3]), sys.argv[4]
with wave.open(out, "wb") as w:
    w.setnchannels(channels); w.setsampwidth(2); w.setframerate(rate)
    frames = bytearray()
    for i in range(int(rate * seconds)):
        s = int(12000 * math.sin(2 * math.pi * 440 * i / rate))
        frames += struct.pack("<h", s) * channels
    w.writeframes(bytes(frames))
PY
}

# encode NAME RATE_HZ KBPS MODE KEEP_BYTES [lame options...]: -t leaves out
# lame's own info frame, so the first frame is plain audio.
encode() {
  local name=$1 rate=$2 kbps=$3 mode=$4 keep=$5
  shift 5
  local channels=2
  [ "$mode" = m ] && channels=1
  tone "$rate" "$channels" 3 "$work/in.wav"
  lame --quiet -b "$kbps" -m "$mode" --resample "$(awk "BEGIN{print $rate/1000}")" "$@" "$work/in.wav" "$work/full.mp3"
  if [ "$keep" -gt 0 ]; then head -c "$keep" "$work/full.mp3" > "$name"; else cp "$work/full.mp3" "$name"; fi
}

# MPEG 1, tagged with an ID3v1 tag only.
encode cbr128_44100_joint.mp3 44100 128 j 4000 -t
id3v2 -1 -t "Evening" -a "Some Band" -A "Some Album" -y 1999 -c "first take" -T 7 -g 17 cbr128_44100_joint.mp3

encode cbr320_48000_stereo.mp3 48000 320 s 4000 -t
id3v2 -1 -t "A Title That Fills All 30 Byte" -a "Artist" -A "" -y 2003 -c "" -T 30 -g 115 cbr320_48000_stereo.mp3

encode cbr192_44100_dual.mp3 44100 192 d 4000 -t

# Whole file (3 seconds): its playing time is what the encoder was given.
encode cbr32_32000_mono.mp3 32000 32 m 0 -t

# MPEG 2 sampling rates.
encode cbr64_22050_joint.mp3 22050 64 j 3000 -t
encode cbr48_16000_mono.mp3 16000 48 m 3000 -t
id3v2 -1 -t "Low Rate" -a "Mono Voice" -y 05 -g 101 cbr48_16000_mono.mp3

# The common case today: an ID3v2 tag in front of lame's info frame, and an
# ID3v1 tag at the end.
encode id3v2_cbr160_44100_joint.mp3 44100 160 j 5000
id3v2 -2 -t "Tagged Twice" -a "Front Tag" -A "Both Tags" -y 2010 -T 3 -g 8 id3v2_cbr160_44100_joint.mp3
id3v2 -1 -t "Tagged Twice" -a "Front Tag" -A "Both Tags" -y 2010 -T 3 -g 8 id3v2_cbr160_44100_joint.mp3

ls -l ./*.mp3
