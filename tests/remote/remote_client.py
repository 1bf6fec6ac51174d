#!/usr/bin/python3
"""A remote-control client on its own: pyserial on one end of a pty pair, the analyzer's
remote session on the other. Checks the replies of the protocol in their formats, then
hostile input; "id" must answer after each. Exit status 0 when everything held.

Usage: remote_client.py PORT SERVER_PID [--no-memory-check]
(a server under a sanitizer's shadow memory grows as it touches pages: no check there)
"""
import re
import sys
import time

import serial

FLOAT = rb"-?\d+\.\d{6}"
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what, flush=True)


def read_until(port, until, timeout=20.0):
    deadline = time.monotonic() + timeout
    got = b""
    while until not in got and time.monotonic() < deadline:
        got += port.read(port.in_waiting or 1)
    return got


def read_quiet(port, quiet=0.3, timeout=5.0):
    """What comes until the line has been quiet for `quiet` seconds."""
    deadline = time.monotonic() + timeout
    got = b""
    last = time.monotonic()
    while time.monotonic() < deadline and time.monotonic() - last < quiet:
        chunk = port.read(port.in_waiting or 1)
        if chunk:
            got += chunk
            last = time.monotonic()
    return got


def read_lines(port, reply, count, timeout=60.0):
    """Reads on until the reply holds count complete lines ending in LF CR."""
    deadline = time.monotonic() + timeout
    while reply.count(b"\n\r") < count and time.monotonic() < deadline:
        reply += port.read(port.in_waiting or 1)
    return reply


def ask(port, command, until=b"\n\r", timeout=20.0):
    port.write(command + b"\r")
    return read_until(port, until, timeout)


def lines_of(reply):
    """Splits on the line ends the protocol uses ("\\n\\r" or a lone "\\r")."""
    return [l for l in re.split(rb"\n\r|\r", reply) if l != b""]


def expect_id(port, after):
    reply = ask(port, b"id")
    check(reply == b"Vantriq PC(tm)\n\r", "id answers after %s: %r" % (after, reply[:80]))


def rss_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def main():
    port = serial.Serial(sys.argv[1], 9600, timeout=0.05)
    pid = int(sys.argv[2])

    # The session purges what came before its port was configured: ask until it answers.
    for _ in range(100):
        if ask(port, b"id", timeout=0.2).endswith(b"Vantriq PC(tm)\n\r"):
            break
    read_quiet(port)

    # Results, one "%f" line each.
    for word in (b"xh xx yh yx rh rx hf hu 2w ms xms xed xid xi2 xe2 xga yms yed yid yi2 ye2 yga rms ri2 "
                 b"re2 red rid rga had haz hla hlc east iast easy iasy x2we x2wd xez0 xiz0 xezr xizr y2we "
                 b"y2wd yez0 yiz0 yezr yizr r2we r2wd rez0 riz0 rezr rizr az ad la lc uc foca pit").split():
        reply = ask(port, word)
        check(re.fullmatch(FLOAT + rb"\n\r", reply) is not None, "%s: %r" % (word, reply))
    check(re.fullmatch(rb"(" + FLOAT + rb" ){3}" + FLOAT + rb"\n\r", ask(port, b"po")) is not None, "po")
    check(ask(port, b"la") == b"632.800000\n\r", "la is the wavelength")
    check(ask(port, b"focuse") == b"TRUE\n\r", "focuse")
    check(ask(port, b"ve").endswith(b"\n\r"), "ve")
    check(ask(port, b"pts") == b"CURRENTLY NOT SUPPORTED\n\r", "pts")
    plane = ask(port, b"plane", b"OK\n\r")
    check(re.fullmatch(rb"(X|Y|R|Unknown Plane)\n\rOK\n\r", plane) is not None, "plane: %r" % plane)

    # Ten live values.
    rtime = ask(port, b"rtime")
    check(re.fullmatch(rb"(" + FLOAT + rb"\r){9}" + FLOAT + rb"\n\r", rtime) is not None, "rtime: %r" % rtime)
    ptx = ask(port, b"ptx")
    check(re.fullmatch(FLOAT + rb"\r" + FLOAT + rb"\n\r", ptx) is not None, "ptx: %r" % ptx)

    # The live profile, paced.
    profile = lines_of(read_lines(port, ask(port, b"dig1"), 500))
    check(len(profile) == 500 and all(re.fullmatch(rb"\d{1,3}", v) and int(v) <= 255 for v in profile),
          "dig1: 500 samples (%d)" % len(profile))
    reply = ask(port, b"dig2")
    check(reply == b"NOT IN FOCAL PLANE\n\r", "dig2 in the reference plane: %r" % reply[:60])

    # Focus points, paced.
    for word, pattern in ((b"xip", rb"\d+ \d+\.\d"), (b"xep", FLOAT + rb" " + FLOAT)):
        got = lines_of(read_lines(port, ask(port, word), 260))
        check(len(got) == 260 and all(re.fullmatch(pattern, l) for l in got), "%s: 260 lines" % word)

    # Pointing lists.
    for word, first in ((b"pic", 0), (b"pia", 2), (b"pir", 2)):
        reply = ask(port, word, b"End of Data\r")
        rows = lines_of(reply)
        check(rows and rows[-1] == b"End of Data", "%s ends with End of Data: %r" % (word, reply[:80]))
        values = rows[:-1]
        check(len(values) == 10 - first and all(re.fullmatch(rb"(" + FLOAT + rb" ){3}" + FLOAT, v) for v in values),
              "%s: %d lines" % (word, len(values)))
        check(reply.count(b"\n\r") == 1, "%s: one line ends with LF CR" % word)

    # Second moments.
    check(re.fullmatch(rb"\d+\n\r", ask(port, b"smwthc")) is not None, "smwthc")
    check(re.fullmatch(FLOAT + rb"\n\r", ask(port, b"smwthi")) is not None, "smwthi")
    check(re.fullmatch(FLOAT + rb"\n\r", ask(port, b"smwthe")) is not None, "smwthe")
    for word in (b"smwfmd", b"smwfma"):
        reply = read_lines(port, ask(port, word), 500)
        check(len(lines_of(reply)) == 500 and all(re.fullmatch(rb"-?\d+", v) for v in lines_of(reply)),
              "%s: 500 values" % word)
    check(read_quiet(port, 0.2) == b"", "nothing after the lists")

    # Pointing settings, set and read back.
    check(ask(port, b"ptmode:rel") == b"REL\n\r", "ptmode:rel")
    check(ask(port, b"ptmode") == b"REL\n\r", "ptmode reads REL")
    check(ask(port, b"PTMODE:ABS") == b"ABS\n\r", "ptmode:ABS")
    check(ask(port, b"ptmode") == b"ABS\n\r", "ptmode reads ABS")
    check(ask(port, b"ptdist:1.5") == b"1.500000\n\r", "ptdist:1.5")
    check(ask(port, b"ptdist") == b"1.500000\n\r", "ptdist reads 1.5")
    check(ask(port, b"ptdist:150") == b"Error:Invalid parameter\n\r", "ptdist out of range")
    check(ask(port, b"ptdist") == b"1.500000\n\r", "ptdist unchanged")

    # Hostile input. A 10 MB line without a carriage return: memory stays flat while it pends,
    # then one bounded reply.
    before = rss_kb(pid)
    port.write_timeout = 120
    port.write(b"A" * (10 * 1024 * 1024))
    port.flush()
    time.sleep(0.5)
    during = rss_kb(pid)
    print("memory growth while the long line pends: %d kB" % (during - before), flush=True)
    if "--no-memory-check" not in sys.argv:
        check(during - before < 6 * 1024, "memory grows %d kB while the long line pends" % (during - before))
    port.write(b"\r")
    reply = read_until(port, b"\n\r", 30) + read_quiet(port, 0.3)
    check(reply == b"Unknown Command " + b"A" * 255 + b"\n\r", "one bounded reply to the long line: %d bytes"
          % len(reply))
    expect_id(port, "the long line")

    binary = bytes(b for b in range(256) if b != 13) * 4
    port.write(binary + b"\r")
    reply = read_until(port, b"\n\r", 10) + read_quiet(port, 0.3)
    check(reply.startswith(b"Unknown Command ") and reply.endswith(b"\n\r") and len(reply) <= 16 + 255 + 2,
          "binary bytes give one bounded reply (%d bytes)" % len(reply))
    expect_id(port, "binary bytes")

    port.write(b"id\rla\r")
    reply = read_until(port, b"\n\r", 10) + read_quiet(port, 0.3)
    check(reply == b"Vantriq PC(tm)\n\r", "id and la in one write give one reply: %r" % reply)
    expect_id(port, "two commands in one write")

    for word in (b"hello", b"qwerty", b"x h", b"%s%n"):
        check(ask(port, word) == b"Unknown Command " + word + b"\n\r", "unknown word %r" % word)
        expect_id(port, word.decode())

    port.close()
    print("remote client: %d failures" % len(failures), flush=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
