# SPDX-License-Identifier: BSD-3-Clause
"""Doxygen input filter: the headers' /// comments show configuration
elements as XML (<NMuons> 30 </NMuons>), which Doxygen would take for HTML
tags; their < are escaped so that the comments read as written. A trailing
member comment's ///< keeps its <, and quoted text ("unknown class: <name>",
also across the lines of one comment), which Doxygen shows as written, keeps
its < too."""

import re
import sys

COMMENT = re.compile(r"(///<?)(.*)")

quoted = False  # inside a quotation opened on an earlier line of the comment
with open(sys.argv[1], encoding="utf-8") as source:
    for line in source:
        match = COMMENT.search(line)
        if not match:
            quoted = False
            sys.stdout.write(line)
            continue
        parts = match.group(2).split('"')
        text = []
        for index, part in enumerate(parts):
            inside = quoted != (index % 2 == 1)
            text.append(part if inside else part.replace("<", "&lt;"))
        quoted = quoted != (len(parts) % 2 == 0)
        sys.stdout.write(line[:match.start(2)] + '"'.join(text) + line[match.end(2):])
