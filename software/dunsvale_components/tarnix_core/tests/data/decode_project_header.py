#!/usr/bin/env python3
"""Decodes a project file header on its own, from the byte layout alone.

Prints one line: magic version uuid flags revision kind edition length.
"""
import struct
import sys
import uuid

data = open(sys.argv[1], "rb").read()
magic, version = struct.unpack_from(">4sH", data, 0)
project = uuid.UUID(bytes=data[6:22])
flags, revision, kind, edition = struct.unpack_from(">biBB", data, 22)
print(magic.decode("ascii"), version, "{%s}" % project, flags, revision, kind, edition, len(data))
