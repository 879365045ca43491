#!/usr/bin/env python3
"""Two KiNET supplies on one link, for the tests, written from the packet tables.

  fake_supply.py --iface NAME --address A/P --second A/P

It waits for the interface to appear in its namespace, gives it both addresses
and answers on UDP port 6038: a discovery broadcast gets a supply reply from
each address (version 1 from the first, version 2 with the wide layout from
the second) and some malformed datagrams; the probes get port lists and value
replies. Every datagram it receives is printed as one JSON line; it ends when
its standard input closes.
"""

import argparse
import json
import os
import selectors
import socket
import struct
import subprocess
import sys
import time

PORT = 6038
# Python leaves the Linux value out of its socket module.
IP_PKTINFO = getattr(socket, "IP_PKTINFO", 8)
MAGIC = struct.pack("<I", 0x4ADC0104)


def emit(**event):
    sys.stdout.write(json.dumps(event) + "\n")
    sys.stdout.flush()


def packet(version, kind, body=b""):
    return MAGIC + struct.pack("<HHI", version, kind, 0) + body


def supply_reply(address, version, wide, first, second):
    body = socket.inet_aton(address) + bytes([0x02, 0x11, 0x22, 0x33, 0x44, version]) + struct.pack("<H", version)
    if wide:
        body += struct.pack("<QI", 0x0102030405060708, 0xCAFEF00D)
    else:
        body += struct.pack("<II", 0x01020304, 0xCAFEF00D)
    body += first.encode() + b"\0" + second.encode() + b"\0"
    return packet(1, 0x000F if wide else 0x0002, body)


def prepare_interface(name, addresses):
    for _ in range(500):
        if subprocess.run(["ip", "link", "show", "dev", name], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0:
            break
        time.sleep(0.01)
    subprocess.check_call(["ip", "link", "set", "lo", "up"])
    for a in addresses:
        subprocess.check_call(["ip", "addr", "add", a, "dev", name])
    subprocess.check_call(["ip", "link", "set", name, "up"])
    for _ in range(500):
        out = subprocess.run(["ip", "-o", "link", "show", "dev", name], stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, text=True).stdout
        if "LOWER_UP" in out:
            return
        time.sleep(0.01)


def udp(bind):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.setsockopt(socket.SOL_IP, IP_PKTINFO, 1)
    s.bind((bind, PORT))
    return s


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--iface", required=True)
    parser.add_argument("--address", required=True)
    parser.add_argument("--second", required=True)
    args = parser.parse_args()
    emit(event="waiting", pid=os.getpid())
    prepare_interface(args.iface, [args.address, args.second])
    first, second = args.address.split("/")[0], args.second.split("/")[0]
    listener, one, two = udp("0.0.0.0"), udp(first), udp(second)

    def answer_discovery(peer):
        one.sendto(supply_reply(first, 1, False, "PDS-150e", "SN-0001"), peer)
        two.sendto(supply_reply(second, 2, True, "sPDS-480ca", "SN-0002"), peer)
        # Malformed: header only; a port count running past the datagram; a block
        # running past it; a byte sum of zero.
        one.sendto(packet(1, 0x0202), peer)
        one.sendto(packet(1, 0x000B, bytes([200, 0, 0, 0]) + bytes([4, 9, 0, 0, 0, 0, 0, 0]) + bytes([5, 1])), peer)
        one.sendto(packet(1, 0x0208, bytes([1, 0, 0, 0, 3, 1, 40, 0]) + bytes(8)), peer)
        one.sendto(packet(1, 0x0206, bytes(4)), peer)

    def handle(sock):
        data, ancillary, _, peer = sock.recvmsg(2048, socket.CMSG_SPACE(12))
        destination = ""
        for level, kind, value in ancillary:
            if level == socket.SOL_IP and kind == IP_PKTINFO:
                destination = socket.inet_ntoa(value[8:12])
        kind = struct.unpack_from("<H", data, 6)[0] if len(data) >= 8 else -1
        version = struct.unpack_from("<H", data, 4)[0] if len(data) >= 8 else -1
        emit(event="packet", to=destination, source=peer[0], version=version, type=kind, hex=data.hex())
        if data[:4] != MAGIC:
            return
        if kind == 0x0001 and sock is listener:
            answer_discovery(peer)
        elif kind == 0x000A and sock is two:
            two.sendto(packet(1, 0x000B, bytes([3, 0, 0, 0]) + bytes([1, 3, 0, 0, 0, 0, 0, 0]) +
                              bytes([2, 4, 0, 0, 0, 0, 0, 0]) + bytes([1, 5, 0, 0, 0, 0, 0, 0])), peer)
        elif kind == 0x0201 and sock is one:
            one.sendto(packet(1, 0x0202, struct.pack("<I", 0x11223344)), peer)
        elif kind == 0x0207 and sock is two:
            blocks = bytes([7, 1, 8, 0]) + struct.pack("<II", 10, 20)
            blocks += bytes([8, 9, 2, 0, 0xEE, 0xEE])
            blocks += bytes([9, 4, 6, 0]) + bytes([1, 2, 3, 4, 5, 6])
            blocks += bytes([10, 3, 8, 0]) + struct.pack("<Q", 0x1122334455667788)
            two.sendto(packet(2, 0x0208, bytes([4, 0, 0, 0]) + blocks), peer)
            two.sendto(packet(2, 0x0206, bytes([1, 2, 3, 4])), peer)

    sel = selectors.DefaultSelector()
    for s in (listener, one, two):
        sel.register(s, selectors.EVENT_READ, handle)
    sel.register(sys.stdin, selectors.EVENT_READ, None)
    emit(event="ready")
    while True:
        for key, _ in sel.select():
            if key.data is None:
                if not sys.stdin.readline():
                    return
            else:
                key.data(key.fileobj)


if __name__ == "__main__":
    main()
