#!/usr/bin/env python3
"""A stand-in for controllers and touch stations on the network, for the tests.

It speaks the discovery protocol (probe in, key/value reply out), the session
stream over TCP and the session datagrams, written from the protocol tables
alone. The test drives it with one JSON object per line on stdin and reads
what it saw as one JSON object per line on stdout.

  fake_node.py [--iface NAME --address A/P] [--bind ADDRESS] [--no-discovery]

With --iface it first waits for that interface to appear in its namespace,
gives it the address and brings it and the loopback up.

Besides answering discovery and configuration requests, a node keeps user
accounts as password digests and checks logins against them, takes uploads
into a file while acknowledging them as its description says, sends a project back
on request, lists its resources and answers every request that waits for a
result with the code its description gives (0 by default); a request its
description reserves to some groups ("rights") is refused to a session that
lacks them. It keeps the clock and the network settings it is set to. Its DALI bus
holds the ballasts of its description and answers every bare forward frame;
its RDM responders take the start addresses and personalities sent to them.
"""

import argparse
import calendar
import hashlib
import json
import os
import selectors
import socket
import struct
import subprocess
import sys
import time

MAGIC = bytes([0x93, 0x81, 0x7F, 0x5D])
DISCOVERY_GROUP = "239.192.38.7"
DISCOVERY_PORT = 38007
SESSION_GROUP = "239.192.38.8"

RESULT, ADDRESS_CONFIG, SELECT, FILE_BEGIN, FILE_DATA, FILE_ACK, AUTH = 1, 2, 6, 7, 8, 9, 10
IDENTIFY, IDENTITY, TRANSFER_CANCEL = 11, 12, 14
CONFIG_REQUEST, CONFIG_REPORT, NETWORK_CONFIG, CLOCK_SET, LIVE_OUTPUT, LOG = 32, 33, 34, 35, 36, 37
DALI_REPLY, DALI_COMMAND, RDM, RESTART, FILE_REQUEST = 41, 42, 43, 48, 49
RESOURCE_LIST_REQUEST, RESOURCE_LIST, PROVISION, CLOUD_STATUS = 50, 51, 58, 59
USER_DATABASE, REMOTE_SETTINGS, REMOTE_SETTINGS_REQUEST = 62, 63, 64


def message(kind, payload=b""):
    length = 12 + len(payload)
    return MAGIC + struct.pack(">HHHH", 0, length, kind, 0) + payload


def text_field(text, width):
    raw = text.encode("utf-8")[:width]
    return raw + bytes(width - len(raw))


def password_digest(spec, password):
    prefix, suffix = bytes.fromhex(spec["prefix"]), bytes.fromhex(spec["suffix"])
    return hashlib.sha256(prefix + password.encode("utf-8") + suffix).digest()


def login_digest(spec, digest, key):
    prefix, suffix = bytes.fromhex(spec["prefix"]), bytes.fromhex(spec["suffix"])
    return hashlib.sha256(suffix + digest + str(key).encode("ascii") + prefix).digest()


def field_text(raw):
    return raw.split(b"\0", 1)[0].decode("utf-8", "replace")


def result(request_type, code):
    return message(RESULT, struct.pack(">Ii", request_type, code))


def emit(**event):
    sys.stdout.write(json.dumps(event) + "\n")
    sys.stdout.flush()


def version_bytes(text):
    # "major.minor.build" with an optional " RC n", " BETA n" or " DEBUG n".
    parts = text.replace(".", " ").split()
    numbers = [int(p) for p in parts[:3]] + [0] * (3 - len(parts[:3]))
    release = 0
    if len(parts) >= 5:
        release = {"RC": 0x40, "BETA": 0x80, "DEBUG": 0xC0}[parts[3]] | int(parts[4])
    return bytes(numbers + [release])


class Node:
    def __init__(self, spec):
        self.serial = spec["serial"]
        self.spec = spec
        self.tcp = None
        self.udp = None
        self.sessions = []
        self.accounts = {}
        for user, password in spec.get("accounts", {}).items():
            self.accounts[user] = password_digest(spec, password)
        self.dali = DaliBus(spec.get("dali", {}))
        self.clock = None

    def result_code(self, request_type):
        return self.spec.get("results", {}).get(str(request_type), 0)

    def check_login(self, user, digest, key):
        """The groups a login earns: the description's grant for a matching account, else 0."""
        for name, stored in self.accounts.items():
            if (user is None or user == name) and login_digest(self.spec, stored, key) == digest:
                return self.spec.get("account_groups", {}).get(name, self.spec.get("login_groups", 7))
        return 0

    def refused(self, session, request_type):
        """Whether the session lacks the groups that its description's "rights" ask for this request."""
        need = self.spec.get("rights", {}).get(str(request_type))
        return need is not None and (session.groups & need) != need

    def set_clock(self, whole):
        # The node's local wall clock; it keeps UTC and its own offset.
        second, minute, hour, _weekday, day, month, year = whole[12:19]
        local = calendar.timegm((2000 + year, month + 1, day + 1, hour, minute, second, 0, 0, 0))
        offset = self.spec.get("config", {}).get("utcOffsetMinutes", 0)
        self.clock = (local - offset * 60, time.monotonic())

    def set_network(self, whole):
        # The settings it keeps and reports back; its address stays what the link gives it.
        c = self.spec.setdefault("config", {})
        flags, _address, _netmask, c["gateway"], c["extraSetting"], c["sntpServer"], c["sntpInterval"] = \
            struct.unpack_from(">IIIIIII", whole, 12)
        c["flags"] = flags & ~0x40000
        c["logLevel"] = whole[48]
        c["dnsServer1"], c["dnsServer2"] = struct.unpack_from(">II", whole, 49)

    def set_address(self, data):
        # Over the multicast path: the static mask becomes the prefix it announces;
        # its address stays what the link gives it.
        flags, _address, netmask = struct.unpack_from(">III", data, 30)
        if not flags & 1:
            self.spec["subnet"] = bin(netmask).count("1")

    def clock_seconds(self):
        if self.clock is None:
            return self.spec.get("config", {}).get("clockSeconds", 0)
        return self.clock[0] + int(time.monotonic() - self.clock[1])

    def addressed_to_me(self, data, offset):
        device_type = struct.unpack_from(">H", data, offset)[0]
        serial = field_text(data[offset + 2:offset + 18])
        return device_type == self.spec.get("device_type", 7) and serial == self.serial

    def reply_text(self):
        if "reply_text" in self.spec:
            return self.spec["reply_text"]
        entries = [("type", self.spec.get("type", "WOB")), ("serial", self.serial),
                   ("port", str(self.spec["port"])), ("version", self.spec.get("version", "1.0.1")),
                   ("subnet", str(self.spec.get("subnet", 24)))]
        for key, value in self.spec.get("extra", []):
            entries.append((key, value))
        return ",".join("(%s=%s)" % e for e in entries)

    def authentication(self):
        payload = bytes([0]) + struct.pack(">II", self.spec.get("groups", 0), self.spec.get("session_key", 0x1234))
        return message(AUTH, payload)

    def config_report(self):
        c = self.spec.get("config", {})
        buses = c.get("buses", [])
        users = c.get("users", [])
        body = bytearray(231 - 12)

        def put(offset, fmt, value):
            struct.pack_into(fmt, body, offset - 12, value)

        put(12, ">I", c.get("flags", 0))
        put(16, ">I", c.get("patchCapacity", 0))
        put(20, ">Q", c.get("opaqueWordA", 0))
        put(28, ">B", c.get("opaqueByteA", 0))
        put(30, ">h", c.get("utcOffsetMinutes", 0))
        put(32, ">q", self.clock_seconds())
        put(40, ">I", c.get("gateway", 0))
        put(44, ">B", c.get("logLevel", 2))
        put(45, ">I", c.get("extraSetting", 0))
        put(49, ">I", c.get("sntpServer", 0))
        put(53, ">I", c.get("sntpInterval", 0))
        put(57, ">I", c.get("dnsServer1", 0))
        put(61, ">I", c.get("dnsServer2", 0))
        if "uuid" in c:
            body[65 - 12:81 - 12] = bytes.fromhex(c["uuid"].replace("-", "").strip("{}"))
        body[81 - 12:209 - 12] = text_field(c.get("name", ""), 128)
        put(221, ">B", len(buses))
        put(222, ">I", c.get("guestGroups", 0))
        put(226, ">B", len(users))
        for device_type, number in buses:
            body += bytes([device_type, number])
        for name, groups in users:
            body += text_field(name, 28) + struct.pack("<I", groups)
        return message(CONFIG_REPORT, bytes(body))

    def identity(self):
        i = self.spec.get("identity", {})
        body = bytearray(44 - 12)
        body[13 - 12] = i.get("type", 7)
        body[15 - 12] = i.get("variant", 0)
        body[16 - 12:32 - 12] = text_field(self.serial, 15) + b"\0"
        body[32 - 12:36 - 12] = version_bytes(self.spec.get("version", "1.0.1"))
        struct.pack_into(">HHH", body, 36 - 12, i.get("prefix", 8), i.get("http", 80), i.get("https", 443))
        body[42 - 12] = i.get("revision", 3)
        body[43 - 12] = i.get("uninitialised", 0)
        return message(IDENTITY, bytes(body[:i.get("length", 44) - 12]))

    def remote_settings(self):
        s = self.spec.get("remote_settings", [0, 80, 20, 5, 30])
        return message(REMOTE_SETTINGS, struct.pack(">BBBBHH", self.spec.get("type_byte", 112), s[0], s[1], s[2],
                                                    s[3], s[4]))


class DaliBallast:
    """One control gear as IEC 62386-102 describes it, enough for addressing and configuration."""

    def __init__(self, spec):
        self.short = spec.get("short")
        self.random = spec.get("random", 0xFFFFFF)
        self.groups = spec.get("groups", 0)
        self.emergency = spec.get("emergency", False)
        self.settings = {"min": 1, "max": 254, "power_on": 254, "failure": 254, "fade_time": 0, "fade_rate": 7}
        self.scenes = [255] * 16
        self.emergency_value = None
        self.level = 0
        self.identified = 0
        self.initialised = False
        self.withdrawn = False

    def state(self):
        return {"short": self.short, "random": self.random, "groups": self.groups, "settings": self.settings,
                "scenes": self.scenes, "emergency_value": self.emergency_value, "level": self.level,
                "identified": self.identified}


class DaliBus:
    """The ballasts of a node's DALI bus. Every forward frame gets one report:
    no answer, one answer, or a garbled one (answered false, answer 4) when
    several ballasts answer at once."""

    STORES = {42: "max", 43: "min", 44: "failure", 45: "power_on", 46: "fade_time", 47: "fade_rate"}

    def __init__(self, spec):
        self.ballasts = [DaliBallast(b) for b in spec.get("ballasts", [])]
        # RANDOMISE draws from this list first (to force equal random addresses), then from a seeded generator.
        self.randoms = list(spec.get("randoms", []))
        self.seed = spec.get("seed", 1) or 1
        self.search = 0xFFFFFF
        self.dtr = 0
        self.device_type = None
        self.armed = None

    def next_random(self):
        if self.randoms:
            return self.randoms.pop(0) & 0xFFFFFF
        # xorshift32: the same sequence on every run.
        x = self.seed
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.seed = x
        return x & 0xFFFFFF

    def twice(self, word):
        """Configuration commands act only on the second of two equal frames in a row."""
        if self.armed == word:
            self.armed = None
            return True
        self.armed = word
        return False

    def frame(self, word):
        """(answered, answer) for one forward frame."""
        if word > 0xFFFF:
            # A 24-bit frame for control devices: no gear answers it.
            self.armed = None
            return False, 0
        first, second = word >> 8, word & 0xFF
        if 0xA1 <= first <= 0xCB and first & 1:
            answers = self.special(word, first, second)
        else:
            answers = self.addressed(word, first, second)
        if len(answers) == 0:
            return False, 0
        if len(answers) > 1:
            return False, 4
        return True, answers[0] & 0xFF

    def special(self, word, first, second):
        enabled, self.device_type = self.device_type, None
        if first != 0xA5 and first != 0xA7:
            self.armed = None
        selected = [b for b in self.ballasts if b.initialised]
        if first == 0xA1:
            for b in self.ballasts:
                b.initialised = b.withdrawn = False
        elif first == 0xA3:
            self.dtr = second
        elif first == 0xA5:
            if self.twice(word):
                for b in self.ballasts:
                    if second == 0x00 or (second == 0xFF and b.short is None) or \
                            (second & 1 and second != 0xFF and b.short == (second >> 1) & 0x3F):
                        b.initialised, b.withdrawn = True, False
        elif first == 0xA7:
            if self.twice(word):
                for b in selected:
                    b.random = self.next_random()
        elif first == 0xA9:
            return [0xFF for b in selected if not b.withdrawn and b.random <= self.search]
        elif first == 0xAB:
            for b in selected:
                if b.random == self.search:
                    b.withdrawn = True
        elif first in (0xB1, 0xB3, 0xB5):
            shift = {0xB1: 16, 0xB3: 8, 0xB5: 0}[first]
            self.search = (self.search & ~(0xFF << shift)) | (second << shift)
        elif first == 0xB7:
            for b in selected:
                if b.random == self.search:
                    b.short = None if second == 0xFF else (second >> 1) & 0x3F
        elif first == 0xB9:
            return [0xFF for b in selected if b.short == (second >> 1) & 0x3F]
        elif first == 0xBB:
            return [0xFF if b.short is None else (b.short << 1) | 1 for b in selected if b.random == self.search]
        elif first == 0xC1:
            self.device_type = second
        return []

    def addressed(self, word, first, second):
        enabled, self.device_type = self.device_type, None
        if first >= 0xFE:
            targets = list(self.ballasts)
        elif first & 0x80:
            if first > 0x9F:
                self.armed = None
                return []
            targets = [b for b in self.ballasts if b.groups >> ((first >> 1) & 0x0F) & 1]
        else:
            targets = [b for b in self.ballasts if b.short == (first >> 1) & 0x3F]
        if not first & 1:
            self.armed = None
            if second != 0xFF:
                for b in targets:
                    b.level = second
            return []
        command = second
        configuration = 32 <= command <= 129 or (enabled is not None and 224 <= command <= 255 and command < 240)
        if configuration:
            if not self.twice(word):
                if enabled is not None:
                    # The repeat of an application command still counts as enabled.
                    self.device_type = enabled
                return []
        else:
            self.armed = None
        answers = []
        for b in targets:
            if command in self.STORES:
                b.settings[self.STORES[command]] = self.dtr
            elif 64 <= command <= 79:
                b.scenes[command - 64] = self.dtr
            elif 80 <= command <= 95:
                b.scenes[command - 80] = 255
            elif 96 <= command <= 111:
                b.groups |= 1 << (command - 96)
            elif 112 <= command <= 127:
                b.groups &= ~(1 << (command - 112))
            elif command == 128:
                b.short = None if self.dtr == 0xFF else (self.dtr >> 1) & 0x3F
            elif command == 160:
                answers.append(b.level)
            elif 176 <= command <= 191:
                answers.append(b.scenes[command - 176])
            elif command == 192:
                answers.append(b.groups & 0xFF)
            elif command == 193:
                answers.append(b.groups >> 8)
            elif 194 <= command <= 196:
                answers.append(b.random >> (8 * (196 - command)) & 0xFF)
            elif enabled == 1 and b.emergency and command == 239:
                b.emergency_value = self.dtr
            elif enabled == 1 and b.emergency and command == 240:
                b.identified += 1
        return answers


class Session:
    def __init__(self, node, sock):
        self.node = node
        self.sock = sock
        self.buffer = b""
        self.groups = node.spec.get("groups", 0)
        self.upload = None
        self.received = 0
        self.acked = 0
        self.prepared = False
        self.closed = False

    def feed(self, data):
        self.buffer += data
        while not self.closed:
            start = self.buffer.find(MAGIC)
            if start < 0:
                self.buffer = self.buffer[-3:]
                return
            self.buffer = self.buffer[start:]
            if len(self.buffer) < 12:
                return
            length, kind = struct.unpack_from(">HH", self.buffer, 6)
            if length < 12:
                self.buffer = self.buffer[4:]
                continue
            if len(self.buffer) < length:
                return
            whole, self.buffer = self.buffer[:length], self.buffer[length:]
            fake.on_tcp_message(self, kind, whole)


class Fake:
    def __init__(self, bind_address, discovery):
        self.sel = selectors.DefaultSelector()
        self.bind_address = bind_address
        self.nodes = {}
        self.discovery = None
        self.last_prober = None
        self.timers = []
        if discovery:
            d = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            d.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            d.bind(("0.0.0.0", DISCOVERY_PORT))
            membership = socket.inet_aton(DISCOVERY_GROUP) + socket.inet_aton(bind_address)
            d.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP, membership)
            self.discovery = d
            self.sel.register(d, selectors.EVENT_READ, self.on_probe)
        self.sel.register(sys.stdin, selectors.EVENT_READ, self.on_command)

    def add_node(self, spec):
        node = Node(spec)
        old = self.nodes.get(node.serial)
        if old is not None:
            node.tcp, node.udp, node.sessions = old.tcp, old.udp, old.sessions
            if "dali" not in spec:
                node.dali = old.dali
            for s in node.sessions:
                s.node = node
        else:
            tcp = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            tcp.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            tcp.bind(("0.0.0.0" if self.discovery else self.bind_address, spec["port"]))
            tcp.listen(8)
            node.tcp = tcp
            self.sel.register(tcp, selectors.EVENT_READ, lambda s, serial=node.serial: self.on_accept(serial))
            udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            udp.bind(("0.0.0.0" if self.discovery else self.bind_address, spec["port"]))
            udp.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton(self.bind_address))
            if self.discovery:
                # Addressed requests to nodes off the desktop's subnet come to the session group.
                membership = socket.inet_aton(SESSION_GROUP) + socket.inet_aton(self.bind_address)
                udp.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP, membership)
            node.udp = udp
            self.sel.register(udp, selectors.EVENT_READ, lambda s, serial=node.serial: self.on_datagram(serial))
        self.nodes[node.serial] = node

    # Discovery -------------------------------------------------------------
    def on_probe(self, sock):
        data, sender = sock.recvfrom(2048)
        emit(event="probe", hex=data.hex(), sender=list(sender))
        self.last_prober = sender
        if data != bytes([1, 1, 0, 6, 0, 0xF8]):
            return
        for node in list(self.nodes.values()):
            if node.spec.get("silent"):
                continue
            self.send_reply(node.reply_text().encode("utf-8"), sender)

    def send_reply(self, text, sender):
        body = bytearray([1, 2, 0, 0]) + text + b"\0"
        length = len(body) + 1
        body[2:4] = struct.pack(">H", length)
        body.append((-sum(body)) & 0xFF)
        self.discovery.sendto(bytes(body), sender)

    # Sessions --------------------------------------------------------------
    def on_accept(self, serial):
        node = self.nodes[serial]
        sock, peer = node.tcp.accept()
        if node.spec.get("refuse_sessions"):
            # A controller busy elsewhere: found by discovery, never connected.
            sock.close()
            emit(event="refused_session", serial=node.serial)
            return
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        session = Session(node, sock)
        node.sessions.append(session)
        self.sel.register(sock, selectors.EVENT_READ, lambda s, ss=session: self.on_session_data(ss))
        emit(event="connected", serial=node.serial, peer=list(peer), local=list(sock.getsockname()))
        if node.spec.get("auth", True):
            sock.sendall(node.authentication())

    def on_session_data(self, session):
        try:
            data = session.sock.recv(65536)
        except OSError:
            data = b""
        if not data:
            self.close_session(session)
            return
        session.feed(data)

    def close_session(self, session):
        if session.closed:
            return
        session.closed = True
        self.sel.unregister(session.sock)
        session.sock.close()
        if session in session.node.sessions:
            session.node.sessions.remove(session)
        emit(event="closed", serial=session.node.serial)

    def on_tcp_message(self, session, kind, whole):
        node = session.node
        if kind not in (FILE_BEGIN, FILE_DATA) or node.spec.get("log_blocks", False):
            emit(event="tcp", serial=node.serial, type=kind, hex=whole.hex())
        reply = None
        if node.refused(session, kind):
            emit(event="refused", serial=node.serial, type=kind, groups=session.groups)
            reply = result(kind, node.spec.get("refused_code", 3))
        elif kind == CONFIG_REQUEST and node.spec.get("answer_config", True):
            reply = node.config_report()
        elif kind == IDENTIFY and "identity" in node.spec:
            reply = node.identity()
        elif kind == AUTH and len(whole) in (45, 73) and whole[12] == 1:
            if len(whole) == 73:
                session.groups = node.check_login(field_text(whole[13:41]), whole[41:73], node.spec.get("session_key", 0x1234))
            else:
                session.groups = node.check_login(None, whole[13:45], node.spec.get("session_key", 0x1234))
            if not node.spec.get("silent_login"):
                reply = message(AUTH, bytes([2]) + struct.pack(">I", session.groups))
        elif kind == AUTH and len(whole) == 91 and whole[12] == 3:
            reply = self.set_password(node, whole)
        elif kind == USER_DATABASE and len(whole) >= 42:
            reply = self.user_database(node, whole)
        elif kind == RDM and len(whole) == 20 and whole[12] == 0 and whole[19] == 1:
            self.rdm_discovery(session, whole[13:19])
        elif kind == RDM and (len(whole), whole[12]) in ((28, 2), (29, 3), (29, 4)):
            self.rdm_set(session, whole)
        elif kind == DALI_COMMAND and len(whole) == 21 and whole[14] == 5:
            self.dali_frame(session, whole)
        elif kind in (NETWORK_CONFIG, CLOCK_SET, PROVISION):
            code = node.result_code(kind)
            if kind == CLOCK_SET and len(whole) >= 19 and code == 0:
                node.set_clock(whole)
            elif kind == NETWORK_CONFIG and len(whole) == 57 and code == 0:
                node.set_network(whole)
            reply = result(kind, code)
        elif kind in (FILE_BEGIN, FILE_DATA):
            self.on_upload_block(session, kind, whole)
        elif kind == LOG and len(whole) >= 13:
            self.on_log_request(session, whole[12])
        elif kind == FILE_REQUEST:
            self.send_download(session)
        elif kind == TRANSFER_CANCEL:
            session.upload = None
        elif kind == RESOURCE_LIST_REQUEST:
            for part in node.spec.get("resources", []):
                uuids = b"".join(bytes.fromhex(u.replace("-", "")) for u in part["uuids"])
                count = part.get("count", len(part["uuids"]))
                session.sock.sendall(message(RESOURCE_LIST, bytes([count, part.get("more", 0)]) + uuids))
        if reply is not None and not node.spec.get("mute"):
            session.sock.sendall(reply)
            if kind == CONFIG_REQUEST:
                # Sent: a test can wait for the program to hold the node's clock.
                emit(event="config_reported", serial=node.serial)

    def set_password(self, node, whole):
        user = field_text(whole[13:41])
        digest = whole[41:73]
        if not node.addressed_to_me(whole, 73):
            return None
        code = node.result_code(AUTH)
        if code == 0:
            node.accounts = {} if digest == bytes(32) else {user: digest}
        emit(event="password", serial=node.serial, user=user, digest=digest.hex())
        return result(AUTH, code)

    def user_database(self, node, whole):
        operation, mask = whole[12], whole[13]
        if node.result_code(USER_DATABASE) != 0:
            return result(USER_DATABASE, node.result_code(USER_DATABASE))
        name = field_text(whole[14:42])
        if operation == 0 and len(whole) == 106:
            node.accounts[name] = whole[74:106]
        elif operation == 1:
            node.accounts.pop(name, None)
        elif operation == 2 and len(whole) == 106 and name in node.accounts:
            digest = node.accounts.pop(name)
            if mask & 4:
                digest = whole[74:106]
            node.accounts[field_text(whole[42:70]) if mask & 1 else name] = digest
        return result(USER_DATABASE, node.result_code(USER_DATABASE))

    # RDM: the responder table of its description, reported in UID order -----------
    def rdm_discovery(self, session, universe):
        # Each responder: manufacturer, sub-device, device id, model, personality,
        # personality count, footprint, start address, flags.
        rdm = session.node.spec.get("rdm", {})
        found = sorted(rdm.get("devices", []), key=lambda d: (d[0], d[2]))
        if rdm.get("end", True):
            found.append([0xFFFF, 0, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0])
        for d in found:
            body = bytes([1]) + universe + struct.pack(">HHIHBBHHH", *d)
            session.sock.sendall(message(RDM, body))

    def rdm_set(self, session, whole):
        # Identify (2), start address (3) and personality (4) reach the responder
        # whose UID they name; the others ignore them, as RDM responders do.
        manufacturer, sub, device = struct.unpack_from(">HHI", whole, 19)
        value = whole[27] if whole[12] == 2 else struct.unpack_from(">H", whole, 27)[0]
        matched = 0
        rdm = session.node.spec.get("rdm", {})
        # Responders that keep their start address whatever they are sent.
        refused = whole[12] == 3 and device in rdm.get("refuse_address", [])
        for d in rdm.get("devices", []):
            if (d[0], d[1], d[2]) != (manufacturer, sub, device):
                continue
            matched += 1
            if whole[12] == 3 and not refused:
                d[7] = value
            elif whole[12] == 4:
                d[4] = value
        emit(event="rdm_set", serial=session.node.serial, sub_type=whole[12], universe=whole[13:19].hex(),
             uid="%04x:%04x:%08x" % (manufacturer, sub, device), value=value, matched=matched,
             refused=refused)

    # DALI: bare forward frames go to the node's bus; each gets its report ---------
    def dali_frame(self, session, whole):
        word = struct.unpack_from(">I", whole, 15)[0]
        answered, answer = session.node.dali.frame(word)
        reply = message(DALI_REPLY, bytes([6]) + struct.pack(">I", word) + bytes([answer, 1 if answered else 0, 0]))
        if session.node.spec.get("dali_silent"):
            return
        self.send_safely(session, reply)
        if session.node.spec.get("dali_duplicate"):
            self.send_safely(session, reply)

    # Uploads and downloads -------------------------------------------------
    def on_upload_block(self, session, kind, whole):
        node = session.node
        total_or_offset = struct.unpack_from(">Q", whole, 16)[0]
        data = whole[24:]
        if kind == FILE_BEGIN:
            session.upload = open(node.spec["upload_path"], "wb")
            session.total = total_or_offset
            session.received = 0
            session.acked = 0
            session.prepared = False
            emit(event="upload_begin", serial=node.serial, kind=whole[12], total=total_or_offset, block=len(data))
        elif session.upload is None or total_or_offset != session.received:
            emit(event="upload_gap", serial=node.serial, offset=total_or_offset, received=session.received)
            return
        session.upload.write(data)
        session.received += len(data)
        if session.received >= session.total:
            session.upload.close()
            emit(event="upload_end", serial=node.serial, received=session.received)
        self.acknowledge(session)

    def acknowledge(self, session):
        spec = session.node.spec
        mode = spec.get("ack", "each")
        if mode == "never":
            return
        if mode == "code":
            value = int(spec["ack_code"])
        elif mode == "reset" and session.received >= spec.get("reset_after", 0):
            self.close_session(session)
            return
        elif mode == "prepare" and not session.prepared:
            session.prepared = True
            value = spec.get("prepare_value", 0)
        else:
            value = session.received
        ack = message(FILE_ACK, bytes(4) + struct.pack(">q", value))
        delay = spec.get("ack_delay", 0)
        if delay:
            self.timers.append((time.monotonic() + delay, lambda: self.send_safely(session, ack)))
        else:
            self.send_safely(session, ack)

    def on_log_request(self, session, code):
        """Start (5) sends the description's "log_chunks" (hex), each as one log
        text message (code 16); clear (8) empties them; stop (2) sends nothing."""
        node = session.node
        if code == 5:
            for chunk in node.spec.get("log_chunks", []):
                self.send_safely(session, message(LOG, bytes([16]) + bytes.fromhex(chunk)))
        elif code == 8:
            node.spec["log_chunks"] = []
        emit(event="log", serial=node.serial, code=code)

    def send_safely(self, session, data):
        if session in session.node.sessions:
            try:
                session.sock.sendall(data)
            except OSError:
                self.close_session(session)

    def send_download(self, session):
        spec = session.node.spec
        if spec.get("download_path"):
            # Large projects come from a file: a hex text of tens of
            # megabytes would be decoded again at every request.
            with open(spec["download_path"], "rb") as source:
                content = source.read()
        else:
            content = bytes.fromhex(spec.get("download", ""))
        block = spec.get("download_block", 1000)
        offset = 0
        first = True
        while offset < len(content) or first:
            chunk = content[offset:offset + block]
            kind = FILE_BEGIN if first else FILE_DATA
            field = len(content) if first else offset
            session.sock.sendall(message(kind, bytes([255, 0, 0, 0]) + struct.pack(">Q", field) + chunk))
            offset += len(chunk)
            first = False
            if not chunk or spec.get("download_stall"):
                # A stalled transfer sends its first block and then nothing.
                return
        end = spec.get("download_end", "empty")
        if end == "empty":
            session.sock.sendall(message(FILE_DATA, bytes([255, 0, 0, 0]) + struct.pack(">Q", offset)))
        elif end == "short":
            # Fewer bytes than a data message's own fields.
            session.sock.sendall(message(FILE_DATA, bytes([255, 0, 0, 0])))

    def on_datagram(self, serial):
        node = self.nodes[serial]
        data, sender = node.udp.recvfrom(2048)
        kind = struct.unpack_from(">H", data, 8)[0] if len(data) >= 10 else 0
        emit(event="udp", serial=node.serial, type=kind, hex=data.hex(), sender=list(sender))
        reply = None
        if kind == REMOTE_SETTINGS_REQUEST:
            reply = node.remote_settings()
        elif kind == REMOTE_SETTINGS:
            reply = result(REMOTE_SETTINGS, node.result_code(REMOTE_SETTINGS))
        elif kind == AUTH and len(data) in (63, 91) and data[12] == 1:
            key = node.spec.get("multicast_key", 0)
            if len(data) == 91 and node.addressed_to_me(data, 73):
                groups = node.check_login(field_text(data[13:41]), data[41:73], key)
            elif len(data) == 63 and node.addressed_to_me(data, 45):
                groups = node.check_login(None, data[13:45], key)
            else:
                return
            if not node.spec.get("silent_login"):
                reply = message(AUTH, bytes([2]) + struct.pack(">I", groups))
        elif kind == AUTH and len(data) == 91 and data[12] == 3:
            reply = self.set_password(node, data)
        elif kind == ADDRESS_CONFIG and len(data) in (46, 106) and node.addressed_to_me(data, 12):
            code = node.result_code(ADDRESS_CONFIG)
            if len(data) == 106:
                if not node.check_login(field_text(data[78:106]), data[46:78], node.spec.get("multicast_key", 0)):
                    code = 1
            if code == 0:
                node.set_address(data)
            reply = result(NETWORK_CONFIG, code)
        if reply is not None and not node.spec.get("mute"):
            node.udp.sendto(reply, sender)

    # Commands --------------------------------------------------------------
    def on_command(self, stream):
        line = stream.readline()
        if not line:
            sys.exit(0)
        c = json.loads(line)
        cmd = c.pop("cmd")
        if cmd == "node":
            self.add_node(c)
        elif cmd == "send_tcp":
            for s in self.nodes[c["serial"]].sessions:
                s.sock.sendall(bytes.fromhex(c["hex"]))
        elif cmd == "send_udp":
            node = self.nodes[c["serial"]]
            node.udp.sendto(bytes.fromhex(c["hex"]), tuple(c["to"]))
        elif cmd == "raw_reply":
            self.discovery.sendto(bytes.fromhex(c["hex"]), self.last_prober)
        elif cmd == "push_config":
            for s in self.nodes[c["serial"]].sessions:
                s.sock.sendall(self.nodes[c["serial"]].config_report())
        elif cmd == "close":
            for s in list(self.nodes[c["serial"]].sessions):
                self.close_session(s)
        elif cmd == "dali_state":
            emit(event="dali_state", ballasts=[b.state() for b in self.nodes[c["serial"]].dali.ballasts])
        elif cmd == "quit":
            sys.exit(0)
        emit(event="done", cmd=cmd)

    def run(self):
        emit(event="ready", pid=os.getpid())
        while True:
            timeout = None
            if self.timers:
                timeout = max(0, min(t for t, _ in self.timers) - time.monotonic())
            for key, _ in self.sel.select(timeout):
                key.data(key.fileobj)
            now = time.monotonic()
            due = [f for t, f in self.timers if t <= now]
            self.timers = [(t, f) for t, f in self.timers if t > now]
            for f in due:
                f()


def link_state(name):
    # sysfs shows the namespace it was mounted in, so ask the kernel through ip.
    done = subprocess.run(["ip", "-o", "link", "show", "dev", name], stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, text=True)
    return done.stdout if done.returncode == 0 else None


def prepare_interface(name, address):
    for _ in range(500):
        if link_state(name) is not None:
            break
        time.sleep(0.01)
    subprocess.check_call(["ip", "link", "set", "lo", "up"])
    subprocess.check_call(["ip", "addr", "add", address, "dev", name])
    subprocess.check_call(["ip", "link", "set", name, "up"])
    for _ in range(500):
        if "LOWER_UP" in (link_state(name) or ""):
            return
        time.sleep(0.01)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--iface")
    parser.add_argument("--address")
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("--no-discovery", action="store_true")
    args = parser.parse_args()
    if args.iface:
        emit(event="waiting", pid=os.getpid())
        prepare_interface(args.iface, args.address)
    fake = Fake(args.bind, not args.no_discovery)
    fake.run()
