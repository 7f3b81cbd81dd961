"""Judges the sessions ardour_session.sh made: what the plug-in stored, what
the host shows and what the exports play. Prints a line per check, exits 1 on
any failure."""
import base64
import glob
import os
import re
import struct
import sys

import numpy as np

fmt, scratch = sys.argv[1], sys.argv[2]
edit_value = None if sys.argv[3] == "-" else float(sys.argv[3])
failures = []


def check(ok, what, detail=""):
    print(("ok   " if ok else "FAIL ") + what + ("" if ok else ": " + detail))
    if not ok:
        failures.append(what)


def juce_base64(text):
    """The framework's MemoryBlock text: the byte count, '.', then six bits a
    character, least significant first."""
    count, _, body = text.partition(".")
    table = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
    value = 0
    for i, c in enumerate(body):
        value |= table.index(c) << (6 * i)
    size = int(count)
    return (value & ((1 << (8 * size)) - 1)).to_bytes(size, "little")


def plugin_state(session):
    """Every parameter's plain value in the plug-in's state as the session keeps it."""
    if fmt == "vst3":
        with open(os.path.join(session, "session.ardour")) as f:
            text = f.read()
        proc = text[text.index('type="vst3"'):]
        proc = proc[:proc.index("</Processor>")]
        blob = base64.b64decode(re.findall(r"<chunk>([^<]+)</chunk>", proc)[0])
    else:
        states = sorted(glob.glob(os.path.join(session, "plugins", "**", "state.ttl"), recursive=True),
                        key=os.path.getmtime)
        if not states:
            return {}
        with open(states[-1]) as f:
            found = re.findall(r'"(\d+\.[.A-Za-z0-9+]+)"', f.read())
        blob = juce_base64(max(found, key=len)) if found else b""
    return {k.decode(): float(v) for k, v in re.findall(rb'id="([a-z0-9_]+)" value="([^"]+)"', blob)}


def host_values(log):
    with open(os.path.join(scratch, log + ".log"), errors="replace") as f:
        for line in f:
            if line.startswith("ASES host_values="):
                pairs = line.strip().split("=", 1)[1].split(",")
                return {int(i): float(v) for i, v in (p.split(":") for p in pairs if p)}
    return {}


def cutoff_index(log):
    with open(os.path.join(scratch, log + ".log"), errors="replace") as f:
        for line in f:
            if line.startswith("ASES cutoff_index="):
                return int(line.strip().split("=", 1)[1])
    return -1


def wav(folder, name):
    with open(os.path.join(scratch, folder, name + ".wav"), "rb") as f:
        data = f.read()
    pos = 12
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        if cid == b"data":
            return np.frombuffer(data[pos + 8:pos + 8 + size], dtype="<f4").astype(np.float64)
        pos += 8 + size + (size & 1)
    raise ValueError("no data chunk")


def same_sound(a, b):
    n = min(len(a), len(b))
    level = np.sqrt(np.mean(a[:n] ** 2))
    diff = np.sqrt(np.mean((a[:n] - b[:n]) ** 2))
    return level > 1e-4 and diff <= 0.01 * level, "difference %.3g against a level of %.3g" % (diff, level)


def differing(a, b):
    return sorted(k for k in set(a) | set(b) if abs(a.get(k, float("nan")) - b.get(k, float("nan"))) > 1e-6 * max(1.0, abs(a.get(k, 0))))


saved, reopened, late, early = (plugin_state(os.path.join(scratch, d)) for d in ("edit-as-saved", "edit", "late", "early"))
check(len(saved) > 200 and len(late) > 200, "the plug-in's state is in the saved sessions",
      "%d and %d parameters found" % (len(saved), len(late)))
if edit_value is not None:
    check(saved.get("f1_cutoff") != late.get("f1_cutoff"), "the host's edit of Filter 1 Cutoff is in the saved state",
          "f1_cutoff %s, as the preset has it" % saved.get("f1_cutoff"))
diff = differing(saved, reopened)
check(not diff, "after reopening, reading back and saving, the plug-in still holds the session's values",
      "changed: " + ", ".join("%s %s -> %s" % (k, saved.get(k), reopened.get(k)) for k in diff[:8]))

if edit_value is not None:
    # Ardour 7.3 takes an LV2 plug-in's values into its controls only from
    # version 9 on, so only the VST3 host's copy says anything.
    created_view, reopened_view = host_values("edit-create"), host_values("edit-reopen")
    index = cutoff_index("edit-create")
    check(abs(reopened_view.get(index, -1) - edit_value) < 1e-4, "the host shows the edited cutoff after reopening",
          "%s, edited to %s" % (reopened_view.get(index), edit_value))
    changed = [i for i in created_view if abs(created_view[i] - reopened_view.get(i, -1)) > 1e-5]
    check(not changed, "the host's view of every parameter is as it was saved",
          "%d differ, first %s" % (len(changed), changed[:5]))

ok, detail = same_sound(wav("edit-export", "created"), wav("edit-export", "reopened"))
check(ok, "the reopened session plays as it did before saving", detail)

diff = differing(late, early)
check(not diff, "a preset chosen straight after insertion is what the plug-in holds",
      "differs from the same preset chosen later: " + ", ".join("%s %s -> %s" % (k, late.get(k), early.get(k)) for k in diff[:8]))
ok, detail = same_sound(wav("late-export", "created"), wav("early-export", "created"))
check(ok, "a preset chosen straight after insertion plays as when chosen later", detail)

sys.exit(1 if failures else 0)
