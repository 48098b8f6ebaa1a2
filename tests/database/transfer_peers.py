#!/usr/bin/python3
"""Other programs' side of the import, export and merge tests.

    transfer_peers.py mailmerge CSV DBF FIELD...  read CSV with the csv module and compare each
                                                  row, field by field, with the table as
                                                  python3-dbfread reads it; prints "ok N" or the
                                                  first differences
    transfer_peers.py write-csv CSV               write rows with the csv module (quoted commas,
                                                  quotes, empty values); print them, one a line,
                                                  values joined by "|"
    transfer_peers.py write-dbf DBF               write a table with memos with python3-dbf
    transfer_peers.py dump DBF                    each record through python3-dbfread, values
                                                  joined by "|" (deleted records left out)
Text is CP437 both ways, as the tables hold it.
"""
import csv
import datetime
import sys

ENCODING = "cp437"


def text_of(kind, decimals, value):
    if kind in "NF":
        if value is None:
            return ""
        return "%d" % value if decimals == 0 else "%.*f" % (decimals, value)
    if kind == "D":
        return value.strftime("%Y%m%d") if value else ""
    if kind == "L":
        return "" if value is None else ("T" if value else "F")
    if kind == "M":
        # As an export writes a memo: control characters as blanks.
        return "".join(" " if ord(c) < 32 else c for c in (value or "")).rstrip()
    return (value or "").rstrip()


def fields_of(table):
    return {f.name: (f.type, f.decimal_count) for f in table.fields}


def mailmerge(csv_path, dbf_path, names):
    from dbfread import DBF
    table = DBF(dbf_path, encoding=ENCODING, char_decode_errors="strict")
    kinds = fields_of(table)
    with open(csv_path, newline="", encoding=ENCODING) as f:
        rows = list(csv.reader(f))
    records = list(table)
    bad = []
    if len(rows) != len(records):
        bad.append("%d rows for %d records" % (len(rows), len(records)))
    for n, (row, rec) in enumerate(zip(rows, records), 1):
        if len(row) != len(names):
            bad.append("row %d has %d values" % (n, len(row)))
            continue
        for name, got in zip(names, row):
            kind, decimals = kinds[name]
            want = text_of(kind, decimals, rec[name])
            if kind == "L":
                got = "T" if got in ("Y", "y", "T", "t") else "F" if got in ("N", "n", "F", "f") else got
            if got != want:
                bad.append("row %d %s: %r != %r" % (n, name, got, want))
    print("ok %d" % len(rows) if not bad else "; ".join(bad[:5]))


CSV_ROWS = [
    ["Smith, Jo", "1 High St, Leeds", "12"],
    ["", "no name", ""],
    ['Say "hi"', "", "7"],
    ["M\u00fcller \u00a3", "\u00c7a va", "-3.5"],
    ["a name far longer than its field", "cut", "3"],
    ["", "", ""],
]


def write_csv(path):
    with open(path, "w", newline="", encoding=ENCODING) as f:
        csv.writer(f).writerows(CSV_ROWS)
    out = sys.stdout.buffer
    for row in CSV_ROWS:
        out.write("|".join(row).encode(ENCODING) + b"\n")


def write_dbf(path):
    import dbf
    table = dbf.Table(path, "NAME C(20); CITY C(16); AGE N(3,0); NOTES M; EXTRA C(5); JOINED D",
                      dbf_type="db3")
    table.open(dbf.READ_WRITE)
    long_memo = "".join("line %d of a long memo\r\n" % i for i in range(1, 80))
    table.append(("Ann Smith", "Leeds", 34, "Likes tea, and cake.", "x", datetime.date(1990, 5, 17)))
    table.append(("Bob", "York", 51, "", "y", None))
    table.append(("Gone", "Nowhere", 1, "deleted memo", "z", datetime.date(2001, 1, 1)))
    table.append(("Cy Long", "Bristol", 7, long_memo, "", datetime.date(1999, 12, 31)))
    dbf.delete(table[2])
    table.close()


def dump(path):
    from dbfread import DBF
    table = DBF(path, encoding=ENCODING, char_decode_errors="strict")
    kinds = fields_of(table)
    out = sys.stdout.buffer
    for rec in table:
        values = [text_of(kinds[name][0], kinds[name][1], rec[name]) if kinds[name][0] != "M"
                  else (rec[name] or "").replace("\r", "\\r").replace("\n", "\\n")
                  for name in table.field_names]
        out.write("|".join(values).encode(ENCODING) + b"\n")


if __name__ == "__main__":
    cmd = sys.argv[1]
    if cmd == "mailmerge":
        mailmerge(sys.argv[2], sys.argv[3], sys.argv[4:])
    elif cmd == "write-csv":
        write_csv(sys.argv[2])
    elif cmd == "write-dbf":
        write_dbf(sys.argv[2])
    elif cmd == "dump":
        dump(sys.argv[2])
    else:
        sys.exit(__doc__)
