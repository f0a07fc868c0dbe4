#!/usr/bin/env python3
"""Writes every input of the URL conformance data as one seed file of the fuzz corpus."""

import hashlib
import json
import pathlib
import sys


def inputs(path):
    for entry in json.loads(pathlib.Path(path).read_text(encoding="utf-8")):
        if isinstance(entry, dict):
            yield entry["input"]
            if entry.get("base"):
                yield entry["base"]


def main():
    out = pathlib.Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for data_file in sys.argv[2:]:
        for text in inputs(data_file):
            data = text.encode("utf-8", "surrogatepass")
            (out / hashlib.sha1(data).hexdigest()).write_bytes(data)


if __name__ == "__main__":
    main()
