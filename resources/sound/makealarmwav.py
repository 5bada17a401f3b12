#!/usr/bin/env python3
"""Writes alarm.wav, the station's alarm sound: two alternating tones, half a second,
16-bit mono PCM. The message processing plays it once per refresh while an alarm that
nobody has acknowledged is the most urgent one, so it must stay shorter than a refresh.

    python3 makealarmwav.py [out.wav]
"""
import math
import struct
import sys
import wave

RATE = 22050
TONES = (880.0, 660.0)   # Hz, alternating
NOTE = 0.125             # seconds per tone
NOTES = 4
FADE = 0.005             # seconds of fade at each edge, against clicks
LEVEL = 0.6              # of full scale


def samples():
    per_note = int(RATE * NOTE)
    fade = int(RATE * FADE)
    for n in range(NOTES):
        freq = TONES[n % len(TONES)]
        for i in range(per_note):
            gain = min(1.0, i / fade, (per_note - 1 - i) / fade)
            yield int(32767 * LEVEL * gain * math.sin(2 * math.pi * freq * i / RATE))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "alarm.wav"
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", s) for s in samples()))


if __name__ == "__main__":
    main()
