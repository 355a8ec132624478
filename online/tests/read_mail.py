#!/usr/bin/env python3
"""Reads one received mail with Python's own e-mail parser, an implementation
independent of the program's, and writes what it found to OUTDIR/fields.txt
(lines "name<TAB>value", line breaks in values as \\n) and each attachment to
OUTDIR/<its file name>.

  read_mail.py MESSAGE.eml OUTDIR
"""
import os
import sys
from email import message_from_bytes, policy

raw = open(sys.argv[1], "rb").read()
out = sys.argv[2]
msg = message_from_bytes(raw, policy=policy.default)
lines = []


def put(name, value):
    value = "" if value is None else str(value)
    lines.append(name + "\t" + value.replace("\\", "\\\\").replace("\r", "\\r").replace("\n", "\\n"))


sender = msg["From"].addresses[0]
put("from_name", sender.display_name)
put("from_addr", sender.addr_spec)
put("to", msg["To"].addresses[0].addr_spec)
put("subject", msg["Subject"])
put("date_parsed", "yes" if msg["Date"].datetime is not None else "no")
put("mime_version", msg["MIME-Version"])
put("message_id", msg["Message-ID"])
put("content_type", msg.get_content_type())
put("seven_bit", "yes" if all(b < 128 for b in raw) else "no")
put("longest_line", max(len(l) for l in raw.split(b"\r\n")))
body = msg.get_body(("plain",))
put("body_charset", body.get_content_charset())
put("body_encoding", body["Content-Transfer-Encoding"])
put("body", body.get_content().replace("\r\n", "\n"))
for part in msg.iter_attachments():
    name = part.get_filename()
    put("attachment", name)
    put("attachment_type", part.get_content_type())
    with open(os.path.join(out, name), "wb") as f:
        f.write(part.get_payload(decode=True))
with open(os.path.join(out, "fields.txt"), "w", encoding="utf-8") as f:
    f.write("\n".join(lines) + "\n")
