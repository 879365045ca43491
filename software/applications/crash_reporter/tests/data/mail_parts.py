"""Parses one stored multipart/form-data post with Python's email package and prints its parts
as JSON: name, filename, disposition, content type, charset, size and the text of text parts.

Usage: mail_parts.py <request body file> <request type file>
"""
import email.parser
import email.policy
import hashlib
import json
import sys

with open(sys.argv[1], "rb") as f:
    body = f.read()
with open(sys.argv[2], "rb") as f:
    content_type = f.read().strip()
message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
    b"Content-Type: " + content_type + b"\r\n\r\n" + body)
parts = []
for part in message.iter_parts():
    payload = part.get_payload(decode=True) or b""
    entry = {
        "name": part.get_param("name", header="content-disposition"),
        "filename": part.get_filename(),
        "disposition": part.get_content_disposition(),
        "type": part.get_content_type(),
        "charset": part.get_content_charset(),
        "size": len(payload),
        "sha256": hashlib.sha256(payload).hexdigest(),
    }
    if entry["type"] == "text/plain":
        entry["text"] = payload.decode(entry["charset"] or "latin-1")
    parts.append(entry)
print(json.dumps({"multipart": message.is_multipart(), "parts": parts}))
