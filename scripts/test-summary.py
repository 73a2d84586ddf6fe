#!/usr/bin/env python3
"""Counts a CTest run from its JUnit file and says why each skipped test was skipped.

   scripts/test-summary.py <junit file written by ctest --output-junit>

A test skips where this machine cannot run it (no network namespace of its own, no permission
to send echoes, a port held by another program). The reason is the text the test gave with its
skip: GoogleTest's message after "Skipped", or a line beginning "skipped:". The last line is
"suite: N passed, N failed, N skipped".
"""
import sys
import xml.etree.ElementTree as ElementTree


def skip_reason(output):
    lines = output.splitlines()
    for index, line in enumerate(lines):
        # GoogleTest: "<file>:<line>: Skipped", the message, then "[  SKIPPED ] <test>".
        if line.endswith(": Skipped"):
            message = []
            for following in lines[index + 1:]:
                if following.startswith("[  SKIPPED ]"):
                    break
                message.append(following.strip())
            return " ".join(part for part in message if part) or "no reason given"
        if line.lower().startswith("skipped:"):
            return line[len("skipped:"):].strip()
    return "no reason given"


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    passed, failed, skipped = 0, 0, []
    for case in ElementTree.parse(sys.argv[1]).getroot().iter("testcase"):
        status = case.get("status")
        skip = case.find("skipped")
        if status == "run":
            passed += 1
        elif status == "notrun" and skip is not None and skip.get("message", "").startswith("SKIP_"):
            skipped.append((case.get("name"), skip_reason(case.findtext("system-out") or "")))
        elif status != "disabled":
            failed += 1
    if skipped:
        print(f"Skipped on this machine ({len(skipped)}), and why:")
        for name, reason in sorted(skipped):
            print(f"  {name}: {reason}")
    print(f"suite: {passed} passed, {failed} failed, {len(skipped)} skipped")
    return 0


if __name__ == "__main__":
    sys.exit(main())
