#!/usr/bin/env python3
"""Writes a language table in property-list XML from a JSON list of [key, text] pairs.

Texts are written as they are: a backslash-n pair stays two characters (the reader
turns it into a line break) and a bare "&" stays bare, as in the shipped tables.
Only "<" is escaped, since it cannot stand in XML text.

usage: make_plist.py input.json output.plist [--bom] [--crlf]
"""
import json
import sys


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    bom = "--bom" in sys.argv
    eol = "\r\n" if "--crlf" in sys.argv else "\n"
    pairs = json.load(open(args[0], encoding="utf-8"))
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
           '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
           '<plist version="1.0">', "<dict>"]
    for key, text in pairs:
        out.append("\t<key>%s</key>" % key.replace("<", "&lt;"))
        out.append("\t<string>%s</string>" % text.replace("<", "&lt;"))
    out += ["</dict>", "</plist>", ""]
    data = eol.join(out).encode("utf-8")
    if bom:
        data = b"\xef\xbb\xbf" + data
    open(args[1], "wb").write(data)


if __name__ == "__main__":
    main()
