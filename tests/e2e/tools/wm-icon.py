#!/usr/bin/python3
"""Prints the colour, as "r,g,b,a", of the largest icon a window gives in _NET_WM_ICON at each place
given as fractions of its width and height ("0.5,0.85"); "none" when the window has no icon.

  wm-icon.py WINDOW-ID X,Y...
"""
import subprocess
import sys

out = subprocess.run(["xprop", "-id", sys.argv[1], "-notype", "32c", "_NET_WM_ICON"], capture_output=True,
                     text=True).stdout
if "=" not in out:
    print("none")
    sys.exit(1)
values = [int(v) for v in out.split("=", 1)[1].replace(",", " ").split()]
best, at = None, 0
while at + 2 <= len(values):
    w, h = values[at], values[at + 1]
    if w <= 0 or h <= 0 or at + 2 + w * h > len(values):
        break
    if best is None or w * h > best[0] * best[1]:
        best = (w, h, at + 2)
    at += 2 + w * h
if best is None:
    print("none")
    sys.exit(1)
w, h, start = best
for place in sys.argv[2:]:
    fx, fy = (float(f) for f in place.split(","))
    argb = values[start + min(h - 1, int(fy * h)) * w + min(w - 1, int(fx * w))] & 0xFFFFFFFF
    print(f"{(argb >> 16) & 255},{(argb >> 8) & 255},{argb & 255},{argb >> 24}")
