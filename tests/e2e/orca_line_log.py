#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Runs Orca with its debug log written line by line, so that a test can read what Orca would
# say as it goes (Orca buffers the file otherwise, and the last utterances can wait there for
# a long time):
#   orca_line_log.py LOG [ORCA OPTIONS...]
import builtins
import runpy
import sys

log = sys.argv[1]
plain_open = builtins.open


def open_log_by_lines(file, mode="r", buffering=-1, *args, **kwargs):
    if file == log and "w" in mode:
        buffering = 1
    return plain_open(file, mode, buffering, *args, **kwargs)


builtins.open = open_log_by_lines
sys.argv = ["orca", "--debug-file", log] + sys.argv[2:]
runpy.run_path("/usr/bin/orca", run_name="__main__")
