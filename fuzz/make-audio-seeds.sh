#!/usr/bin/env bash
# Writes short audio files of many encodings into a folder, as seeds for the fuzz targets that read
# audio files: WAV (8 to 32 bits, 32- and 64-bit float, A-law, mu-law, IMA and MS ADPCM, GSM,
# extensible, many channels, RF64), AIFF and AIFF-C, FLAC and Ogg Vorbis; short ones, and a few of
# nearly 1 MB.
#   fuzz/make-audio-seeds.sh <folder>
# Deterministic: sox runs in its repeatable mode, so the same sox writes the same bytes every time.
set -euo pipefail

out=${1:?usage: make-audio-seeds.sh <folder>}
mkdir -p "$out"

# A plucked low string, as a guitar plays into the product, and a sweep, as responses are measured.
make() {
    local name=$1 seconds=$2 rate=$3 channels=$4
    shift 4
    sox -R -n -r "$rate" -c "$channels" "$@" "$out/$name" synth "$seconds" pluck A2 fade 0 "$seconds" "$seconds"
}
sweep() {
    local name=$1 seconds=$2 rate=$3 channels=$4
    shift 4
    sox -R -n -r "$rate" -c "$channels" "$@" "$out/$name" synth "$seconds" sine 100-8000 fade 0 "$seconds" "$seconds"
}

# WAV, every encoding the framework's reader knows and some it does not.
make wav-u8.wav 0.02 22050 1 -b 8 -e unsigned-integer
make wav-s16.wav 0.02 44100 1 -b 16
make wav-s16-stereo.wav 0.02 48000 2 -b 16
make wav-s24.wav 0.02 48000 1 -b 24
make wav-s32.wav 0.02 44100 2 -b 32
make wav-f32.wav 0.02 48000 1 -b 32 -e floating-point
make wav-f64.wav 0.01 96000 1 -b 64 -e floating-point
make wav-alaw.wav 0.05 8000 1 -e a-law
make wav-ulaw.wav 0.05 8000 1 -e u-law
make wav-ima-adpcm.wav 0.05 22050 1 -e ima-adpcm
make wav-ms-adpcm.wav 0.05 22050 2 -e ms-adpcm
make wav-gsm.wav 0.1 8000 1 -e gsm-full-rate
# Extensible headers (sox writes one for more than two channels or more than 16 bits); six channels.
make wav-extensible-s24.wav 0.01 44100 2 -b 24
make wav-extensible-6ch.wav 0.005 48000 6 -b 16
sweep wav-sweep-f32-192k.wav 0.01 192000 1 -b 32 -e floating-point
# The plain header for 24 bits, which sox writes only as "wavpcm".
make wav-plain-s24.wav 0.02 44100 1 -t wavpcm -b 24

# RF64: the same data under an "RF64" header, its sizes in a "ds64" chunk.
/usr/bin/python3 - "$out/wav-s16.wav" "$out/wav-rf64-s16.wav" << 'EOF'
import struct, sys
wav = open(sys.argv[1], "rb").read()
chunks, at = [], 12
while at + 8 <= len(wav):
    kind, size = wav[at:at + 4], struct.unpack("<I", wav[at + 4:at + 8])[0]
    chunks.append((kind, wav[at + 8:at + 8 + size]))
    at += 8 + size + (size & 1)
data = dict(chunks)[b"data"]
body = b""
for kind, payload in chunks:
    size = 0xFFFFFFFF if kind == b"data" else len(payload)
    body += kind + struct.pack("<I", size) + payload + (b"\0" if len(payload) & 1 else b"")
ds64 = b"ds64" + struct.pack("<IQQQI", 28, 4 + 36 + len(body), len(data), len(data) // 2, 0)
open(sys.argv[2], "wb").write(b"RF64" + struct.pack("<I", 0xFFFFFFFF) + b"WAVE" + ds64 + body)
EOF

# AIFF and AIFF-C.
make aiff-s8.aiff 0.02 22050 1 -b 8
make aiff-s16.aiff 0.02 44100 2 -b 16
make aiff-s24.aiff 0.02 48000 1 -b 24
make aiff-s32.aiff 0.02 44100 1 -b 32
make aifc-f32.aifc 0.02 48000 1 -t aifc -b 32 -e floating-point
make aifc-s16.aifc 0.02 44100 2 -t aifc -b 16

# FLAC and Ogg Vorbis.
make flac-s16.flac 0.05 44100 1 -b 16
make flac-s24-stereo.flac 0.05 48000 2 -b 24
make flac-s8.flac 0.05 22050 1 -b 8
make ogg-mono.ogg 0.1 44100 1 -C 0
make ogg-stereo.ogg 0.1 48000 2 -C 5

# Large files, each a little under the 1 MB the fuzzers let an input grow to: a reader whose cost
# grows faster than the file shows it only on inputs of this size.
make large-wav-s16.wav 10 48000 1 -b 16
sweep large-wav-f32.wav 5 48000 1 -b 32 -e floating-point
make large-aiff-s16-stereo.aiff 5.5 44100 2 -b 16
# Noise, which FLAC cannot make much smaller.
sox -R -n -r 48000 -c 2 -b 24 "$out/large-flac-s24-stereo.flac" synth 6.5 whitenoise vol 0.5
make large-ogg-stereo.ogg 50 44100 2 -C 6

echo "$(ls "$out" | wc -l) audio seeds in $out"
