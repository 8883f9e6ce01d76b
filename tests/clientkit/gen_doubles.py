#!/usr/bin/env python3
"""Writes recording doubles of contract interfaces.

usage: gen_doubles.py OUTPUT.h [--only NAME,NAME...] HEADER [HEADER...]

Every interface class of the headers (a class with virtual operations, not nested)
becomes kit::Rec<Name> (namespace prefixes dropped from the name): each virtual
operation appends (interface, object, operation, arguments) to the kit's call log and
returns the answer set for it, or a value-initialised result. An operation returning a
pointer to another doubled interface returns a member double, the same one each time.
Operations of doubled base classes are recorded too.
"""
import os
import re
import sys

SKIP = {"IGuiSpeakerTip", "IGuiIME"}  # declared only: nothing implements or returns them


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    return re.sub(r"//[^\n]*", " ", text)


def split_top(text, sep=","):
    parts, depth, cur = [], 0, ""
    for ch in text:
        if ch in "<([{":
            depth += 1
        elif ch in ">)]}":
            depth -= 1
        if ch == sep and depth == 0:
            parts.append(cur)
            cur = ""
        else:
            cur += ch
    if cur.strip():
        parts.append(cur)
    return [p.strip() for p in parts]


TYPE_WORDS = {"int", "short", "long", "char", "bool", "float", "double", "unsigned", "signed", "const", "void"}


def param_type(param):
    param = split_top(param, "=")[0].strip() if "=" in param else param
    tokens = re.findall(r"[A-Za-z_][A-Za-z_0-9:]*|[&*<>,]|::", param)
    last = re.search(r"([A-Za-z_][A-Za-z_0-9]*)\s*$", param)
    if last and len(tokens) > 1 and last.group(1) not in TYPE_WORDS and not param.rstrip().endswith((">",)):
        before = param[: last.start(1)].strip()
        if before and not before.endswith("::"):
            return before
    return param.strip()


class Interface:
    def __init__(self, name, qualified, bases):
        self.name = name
        self.qualified = qualified
        self.bases = bases
        self.ops = []  # (result, name, [param types], const)


def parse(path, found):
    text = strip_comments(open(path, encoding="utf-8").read())
    text = re.sub(r"^\s*#[^\n]*", " ", text, flags=re.M)
    i, n = 0, len(text)
    scopes = []  # ("ns", name) or ("class", Interface or None) or ("block", None)
    stmt = ""
    while i < n:
        ch = text[i]
        if ch == "{":
            head = stmt.strip()
            m_ns = re.match(r"namespace\s+([A-Za-z_0-9]*)$", head)
            m_cls = re.match(r"(?:class|struct)\s+(?:[A-Z_]+_API\s+)?([A-Za-z_0-9]+)\s*(?::\s*(.*))?$", head, re.S)
            if m_ns:
                scopes.append(("ns", m_ns.group(1)))
            elif m_cls and all(s[0] == "ns" for s in scopes):
                name = m_cls.group(1)
                ns = "::".join(s[1] for s in scopes if s[1])
                bases = [b.split()[-1] for b in split_top(m_cls.group(2) or "")]
                iface = Interface(name, (ns + "::" if ns else "") + name, bases)
                found.setdefault(name, iface)
                scopes.append(("class", found[name] if found[name] is iface else None))
            else:
                scopes.append(("block", None))
            stmt = ""
        elif ch == "}":
            scopes.pop()
            stmt = ""
        elif ch == ";":
            head = " ".join(stmt.split())
            cls = scopes[-1][1] if scopes and scopes[-1][0] == "class" else None
            if cls is not None and head.startswith("virtual") and "~" not in head:
                m = re.match(r"virtual\s+(.+?)\s*\b([A-Za-z_][A-Za-z_0-9]*)\s*\((.*)\)\s*(const)?\s*(=\s*0)?\s*$", head)
                if m:
                    params = [param_type(p) for p in split_top(m.group(3)) if p and p != "void"]
                    cls.ops.append((m.group(1).strip(), m.group(2), params, bool(m.group(4))))
            stmt = ""
        else:
            stmt += ch
            m = re.search(r"(public|protected|private)\s*:\s*$", stmt)
            if m and not stmt.rstrip().endswith("::"):
                stmt = ""
        i += 1


def main():
    out = sys.argv[1]
    headers = sys.argv[2:]
    only = None
    if headers and headers[0] == "--only":
        only = set(headers[1].split(","))
        headers = headers[2:]
    extra = []
    while headers and headers[0] == "--include":
        extra.append(headers[1])
        headers = headers[2:]
    found = {}
    for header in headers:
        parse(header, found)
    ifaces = [f for f in found.values() if f.name not in SKIP and (f.ops or any(b in found for b in f.bases))]
    ifaces = [f for f in ifaces if f.name.startswith("I") and (only is None or f.name in only)]

    def qualify(iface, text):
        # Names of the interface's own namespace, as written inside it, get that namespace.
        if "::" not in iface.qualified:
            return text
        ns = iface.qualified.rsplit("::", 1)[0]
        for other in found.values():
            if other.qualified == ns + "::" + other.name:
                text = re.sub(r"(?<![:\w])%s\b" % re.escape(other.name), other.qualified, text)
        return text
    names = {f.name for f in ifaces}
    qualified = {f.qualified: f.name for f in ifaces}
    qualified.update({f.name: f.name for f in ifaces})

    def all_ops(iface):
        ops, seen = [], set()
        for base in iface.bases:
            if base in found:
                for op in all_ops(found[base]):
                    ops.append(op)
        for op in iface.ops:
            ops.append(op)
        result = []
        for op in reversed(ops):
            key = (op[1], tuple(op[2]))
            if key not in seen:
                seen.add(key)
                result.append(op)
        return list(reversed(result))

    def doubled(result):
        m = re.match(r"([A-Za-z_:0-9]+)\s*\*$", result)
        return qualified.get(m.group(1)) if m else None

    lines = [
        "// Generated by gen_doubles.py from the contract headers; do not edit.",
        "#pragma once",
        '#include "clientkit/Recording.h"',
    ]
    for header in extra:
        lines.append("#include <%s>" % header)
    for header in headers:
        lines.append('#include "%s"' % os.path.abspath(header))
    lines.append("namespace kit {")

    # Members that are doubles need their classes first: emit in dependency order.
    order, done = [], set()

    def visit(iface):
        if iface.name in done:
            return
        done.add(iface.name)
        for op in all_ops(iface):
            d = doubled(op[0])
            if d and d != iface.name:
                visit(found[d])
        order.append(iface)

    for iface in sorted(ifaces, key=lambda f: f.name):
        visit(iface)
    for iface in order:
        cls = "Rec" + iface.name
        members = []
        lines.append("class %s : public %s, public Double {" % (cls, iface.qualified))
        lines.append(" public:")
        body = []
        for result, name, params, const in all_ops(iface):
            result = qualify(iface, result)
            params = [qualify(iface, t) for t in params]
            args = ", ".join("%s a%d" % (t, k) for k, t in enumerate(params))
            call = "".join(", a%d" % k for k in range(len(params)))
            cq = " const" if const else ""
            d = doubled(result)
            if d:
                member = "m_" + name
                members.append((d, member, name[3:] if name.startswith("get") else name))
                body.append("  %s %s(%s)%s override { rec<void>(\"%s\"%s); return &%s; }" % (result, name, args, cq, name, call, member))
                body.append("  Rec%s& %s() { return %s; }" % (d, "double_" + name, member))
            else:
                body.append("  %s %s(%s)%s override { return rec<%s>(\"%s\"%s); }" % (result, name, args, cq, result, name, call))
        init = "".join(", %s(log, \"%s\")" % (m, o) for _, m, o in members)
        lines.append("  explicit %s(CallLog* log, const std::string& object = \"%s\") : Double(log, \"%s\", object)%s {}" % (cls, iface.name, iface.name, init))
        lines.extend(body)
        if members:
            lines.append(" private:")
            for d, m, _ in members:
                lines.append("  Rec%s %s;" % (d, m))
        lines.append("};")
    lines.append("}  // namespace kit")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    text = "\n".join(lines) + "\n"
    if not os.path.exists(out) or open(out).read() != text:
        open(out, "w").write(text)


if __name__ == "__main__":
    main()
