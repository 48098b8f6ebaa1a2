#!/usr/bin/python3
"""Reads and writes dBASE tables with Debian's python3-dbfread and python3-dbf,
printing them in the one layout the interop tests compare.

    peers.py dbfread TABLE      dump through dbfread
    peers.py dbf TABLE          dump through python3-dbf
    peers.py write TABLE        write the peer table with python3-dbf
"""
import datetime
import struct
import sys


def escape(text):
    return (text.replace("\\", "\\\\").replace("\n", "\\n").replace("\r", "\\r")
            .replace("|", "\\|"))


def header_fields(path):
    """(name, type, decimals) of each field, read from the header itself."""
    with open(path, "rb") as f:
        head = f.read(32)
        header_length = struct.unpack("<H", head[8:10])[0]
        rest = f.read(header_length - 32)
    fields = []
    for i in range(0, len(rest) - 1, 32):
        d = rest[i:i + 32]
        if d[0] == 0x0D or len(d) < 32:
            break
        name = d[:11].split(b"\0")[0].decode("ascii")
        fields.append((name, chr(d[11]), d[17]))
    return fields


def show(kind, decimals, value):
    if kind in "NF":
        if value is None:
            return "None"
        return "%d" % value if decimals == 0 else "%.*f" % (decimals, value)
    if kind == "D":
        if not value:
            return "None"
        return "%04d%02d%02d" % (value.year, value.month, value.day)
    if kind == "L":
        return "None" if value is None else ("T" if value else "F")
    if value is None:
        return ""
    return escape(str(value).rstrip(" ") if kind == "C" else str(value))


def line(state, fields, values):
    return "|".join([state] + ["%s=%s" % (name, show(kind, dec, values[name]))
                               for (name, kind, dec) in fields])


def dump_dbfread(path):
    import dbfread
    fields = header_fields(path)
    table = dbfread.DBF(path, char_decode_errors="strict")
    print("count=%d" % table.header.numrecords)
    for rec in table:
        print(line("live", fields, rec))
    for rec in table.deleted:
        print(line("deleted", fields, rec))


def dump_dbf(path):
    import dbf
    fields = header_fields(path)
    table = dbf.Table(path)
    table.open(dbf.READ_ONLY)
    print("count=%d" % len(table))
    rows = {"live": [], "deleted": []}
    for rec in table:
        values = {}
        for (name, kind, dec) in fields:
            v = rec[name.lower()]
            if kind == "D":
                v = v if v else None
                if v is not None:
                    v = datetime.date(v.year, v.month, v.day)
            elif kind == "L":
                v = None if v is None or v is dbf.Unknown else bool(v)
            values[name] = v
        rows["deleted" if dbf.is_deleted(rec) else "live"].append(line(
            "deleted" if dbf.is_deleted(rec) else "live", fields, values))
    table.close()
    for state in ("live", "deleted"):
        for row in rows[state]:
            print(row)


def write_peer(path):
    import dbf
    table = dbf.Table(path, "NAME C(10); QTY N(6,0); PRICE N(9,2); BORN D; ACTIVE L; NOTES M",
                      dbf_type="db3")
    table.open(dbf.READ_WRITE)
    table.append(("alpha", 5, 12.5, datetime.date(1992, 2, 29), True, "hello memo"))
    table.append(("beta", -3, -0.25, None, False, "x" * 700))
    table.append(("gamma", 0, 0, datetime.date(2000, 1, 1), True, ""))
    table.append(("delta", 123456, 9999.99, datetime.date(1999, 12, 31), False, "line one\nline two"))
    dbf.delete(table[2])
    table.close()


if __name__ == "__main__":
    mode, path = sys.argv[1], sys.argv[2]
    {"dbfread": dump_dbfread, "dbf": dump_dbf, "write": write_peer}[mode](path)
