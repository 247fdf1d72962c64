#!/usr/bin/env python3
"""Fails on a read that something from outside can turn against the program.

A path read, opened or copied outside the core's readers (a FIFO blocks the
reader, a device never ends), a network reply or a child's output taken whole
instead of through the bounded reply reader or the program runner. The check
runs on tokens: comments and string literals are gone first (a literal that
names one of the program's own resources, ":/...", stays known as one), so a
call split over lines, inside a macro or in any source file counts the same.
Prints each offending place. Usage: check_readers.py [src-folder]
"""

import os
import re
import sys

EXTENSIONS = {
    "c", "cc", "cp", "cpp", "cxx", "c++", "h", "hh", "hp", "hpp", "hxx", "h++",
    "inl", "ipp", "tpp", "tcc", "txx", "ixx", "cppm", "ccm", "cxxm", "mpp", "m", "mm", "inc",
}

# Every place allowed one kind of read, and why. "*" allows every kind.
ALLOWED = {
    "core/stored_files.cpp": ("*", "the bounded readers themselves"),
    "core/file_copy.cpp": ("*", "the bounded copy of a regular file"),
    "core/file_descriptors.cpp": ("*", "the regular-file open shared by the readers and the copy"),
    "core/file_moves.cpp": ("*", "moves within the data root: only regular files are copied"),
    "core/own_files.cpp": ("*", "the readers of the program's own folders"),
    "core/log_files.cpp": ("*", "the log's appender: opens without waiting, regular files only"),
    "platform/program_run.cpp": ("*", "the one runner of outside programs, reading their output capped"),
    "net/reply_body.cpp": ("*", "the bounded reader of network replies"),
    "core/defaults.cpp": ("settings", "the program's own defaults file, found to be a regular file first"),
    "flow/screen_files.cpp": ("path rename readall", "the notes and videos the program wrote into its own folder"),
    "flow/speech_server.cpp": ("path readall", "/proc/net/tcp of the system; its own loopback server's reply"),
    "meeting/player.cpp": ("path", "writes its own new copy of a recording read through openRegular"),
    "recorder/audio_finish.cpp": ("path", "joins the recorder's own chunk files into its new track"),
    "platform/autostart.cpp": ("path readall", "its own resource; removes its own autostart entry unread"),
    "model/model_hub.cpp": ("rename", "moves a download the program fetched itself into place"),
    "portable/worker.cpp": ("rename", "moves the recogniser's subtitles out of its own work folder"),
    "ui/kit/look.cpp": ("load", "Qt's own translations from the system's Qt folder"),
}

PATH_MSG = "a file opened by path: use readFile, openRegular or appendLogLine"
MESSAGES = {
    "path": PATH_MSG,
    "open": "a path opened that may wait on a FIFO: use readFile, openRegular or appendLogLine",
    "load": "a picture or file loaded by path: read the bytes with readFile, decode from them",
    "copy": "a file copied by path: use copyRegular",
    "rename": "a rename that copies across file systems: use moveItem or renameNoReplace",
    "stdio": "a file opened by path through the C library: use readFile or openRegular",
    "popen": "an outside program run through the shell: use ProgramRun",
    "mmap": "a file mapped into memory: use readFile",
    "settings": "settings read from a file by path: use readFile and parse the bytes",
    "stream": "a stream over a file opened by path: use openRegular",
    "readall": "a whole read: use ReplyBody or readFile",
    "size": "a read whose size the other side decides: use ReplyBody, ProgramRun or readFile",
    "child": "a child program read whole: use ProgramRun",
}

# Types whose constructor takes a path; `first` holds the forms whose first
# argument may instead be something else (a size, a device, another picture).
PICTURE_TYPES = {"QImage", "QPixmap", "QIcon", "QBitmap", "QImageReader", "QMovie", "QSvgRenderer",
                 "QPicture"}
LOADERS = PICTURE_TYPES | {"QTranslator", "QPdfDocument"}
# QLockFile reads what an earlier holder wrote into the file it is given.
FILE_TYPES = {"QFile", "QLockFile"}
# The most a read of a stated size may take at once: the largest store cap.
SIZE_CAP = 64 << 20
# Names in a read's size that leave the bound to the other side or to nothing.
UNBOUNDED_SIZES = {"bytesAvailable", "size", "numeric_limits", "max", "INT_MAX", "LLONG_MAX", "SIZE_MAX",
                   "INT64_MAX", "UINT_MAX", "ULLONG_MAX"}
BOUNDING_CALLS = {"qMin", "min", "qBound", "clamp"}
# What a stream made on one of these reads is already in memory.
IN_MEMORY = {"QByteArray", "QString", "QBuffer", "QStringView", "QByteArrayView"}
# Wrappers around a resource's name that keep it one.
RESOURCE_WRAPPERS = {"QStringLiteral", "QString", "QLatin1String", "QLatin1StringView", "QStringView",
                     "QByteArrayLiteral", "QUrl", "fromLatin1", "fromUtf8", "u"}
STD_STREAMS = {"ifstream", "fstream", "ofstream", "filebuf", "basic_ifstream", "basic_fstream",
               "basic_ofstream", "basic_filebuf", "wifstream", "wfstream", "wofstream"}
# Types that are never a path: an argument declared as one of these is fine.
NOT_PATHS = {"QImage", "QPixmap", "QIcon", "QBitmap", "QSize", "QSizeF", "QBuffer", "QIODevice",
             "QIconEngine", "QPicture", "QColor", "int", "qreal", "double", "QRect", "QRectF"}
# Calls that give something other than a path (a picture, a size, a device).
NOT_PATH_CALLS = {"QSize", "QSizeF", "QImage", "QPixmap", "QIcon", "QBitmap", "fromImage", "toImage",
                  "scaled", "scaledToWidth", "scaledToHeight", "copy", "size", "get", "pixmap",
                  "symbolPixmap", "fromData", "grab", "convertToFormat", "mirrored", "transformed",
                  "std::move", "move"}
OPEN_CALLS = {"open", "open64", "openat", "openat64", "openat2", "creat", "creat64"}
STDIO_CALLS = {"fopen", "fopen64", "freopen", "freopen64"}
NONBLOCKING = {"O_NONBLOCK", "O_DIRECTORY", "O_PATH", "O_EXCL"}
KEYWORDS = {"return", "co_return", "co_await", "co_yield", "case", "else", "do", "throw", "not",
            "and", "or"}

IDENT = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
NUMBER = re.compile(r"\.?[0-9](?:'?[0-9A-Za-z_.]|[eEpP][+-])*")


class Tok:
    __slots__ = ("kind", "text", "line")

    def __init__(self, kind, text, line):
        self.kind, self.text, self.line = kind, text, line

    def __repr__(self):
        return f"{self.kind}:{self.text}@{self.line}"


def tokenize(src):
    """Tokens of C++ text without comments; a string literal becomes one
    token of kind "str", or "res" when it names a resource (":/...")."""
    toks = []
    i, n, line = 0, len(src), 1
    at_line_start = True
    while i < n:
        c = src[i]
        if c == "\n":
            line += 1
            i += 1
            at_line_start = True
            continue
        if c in " \t\r\f\v":
            i += 1
            continue
        if c == "\\" and i + 1 < n and src[i + 1] in "\r\n":
            i += 1
            continue
        if src.startswith("//", i):
            # A line comment goes on past a backslash at the line's end.
            while i < n and src[i] != "\n":
                if src[i] == "\\" and src.startswith("\n", i + 1):
                    line += 1
                    i += 1
                i += 1
            continue
        if src.startswith("/*", i):
            end = src.find("*/", i + 2)
            end = n if end < 0 else end + 2
            line += src.count("\n", i, end)
            i = end
            continue
        if c == "#" and at_line_start:
            m = re.match(r"#\s*(include|include_next|import)\b", src[i:])
            if m:
                while i < n and src[i] != "\n":
                    i += 1
                continue
            # Other directives: their words count like code (a macro's body).
            i += 1
            continue
        at_line_start = False
        m = re.match(r'(u8|u|U|L)?R"([^ ()\\\t\n]{0,16})\(', src[i:])
        if m:
            close = ")" + m.group(2) + '"'
            start = i + m.end()
            end = src.find(close, start)
            end = n if end < 0 else end
            value = src[start:end]
            toks.append(Tok("res" if value.startswith(":/") else "str", value, line))
            line += src.count("\n", i, end)
            i = min(n, end + len(close))
            continue
        m = re.match(r'(u8|u|U|L)?(["\'])', src[i:])
        if m:
            quote = m.group(2)
            j = i + m.end()
            value = []
            while j < n and src[j] != quote and src[j] != "\n":
                if src[j] == "\\" and j + 1 < n:
                    if src[j + 1] == "\n":
                        line += 1
                    value.append(src[j:j + 2])
                    j += 2
                    continue
                value.append(src[j])
                j += 1
            text = "".join(value)
            kind = "res" if quote == '"' and text.startswith(":/") else ("str" if quote == '"' else "chr")
            toks.append(Tok(kind, text, line))
            i = j + 1
            continue
        m = IDENT.match(src, i)
        if m:
            toks.append(Tok("id", m.group(0), line))
            i = m.end()
            continue
        m = NUMBER.match(src, i)
        if m:
            toks.append(Tok("num", m.group(0), line))
            i = m.end()
            continue
        if src.startswith("::", i) or src.startswith("->", i):
            toks.append(Tok("op", src[i:i + 2], line))
            i += 2
            continue
        toks.append(Tok("op", c, line))
        i += 1
    return toks


OPENERS = {"(": ")", "{": "}", "[": "]"}


def unwrap_namespace(toks):
    """QT_PREPEND_NAMESPACE(QFile) names QFile itself."""
    out, k = [], 0
    while k < len(toks):
        t = toks[k]
        if (t.kind == "id" and t.text in ("QT_PREPEND_NAMESPACE", "QT_MANGLE_NAMESPACE") and k + 3 < len(toks)
                and toks[k + 1].text == "(" and toks[k + 2].kind == "id" and toks[k + 3].text == ")"):
            out.append(Tok("id", toks[k + 2].text, t.line))
            k += 4
            continue
        out.append(t)
        k += 1
    return out


def group(toks, i):
    """For the bracket at i: its arguments split at top-level commas, and the
    index of the closing bracket."""
    close = OPENERS[toks[i].text]
    depth, args, cur, j = 0, [], [], i + 1
    while j < len(toks):
        t = toks[j]
        if t.kind == "op" and t.text in OPENERS:
            depth += 1
        elif t.kind == "op" and t.text in (")", "}", "]"):
            if depth == 0:
                if cur:
                    args.append(cur)
                return args, j
            depth -= 1
        elif t.kind == "op" and t.text == "," and depth == 0:
            args.append(cur)
            cur = []
            j += 1
            continue
        cur.append(t)
        j += 1
    if cur:
        args.append(cur)
    return args, len(toks) - 1


def back_to_open(toks, j):
    """Index of the bracket that the closing bracket at j closes."""
    depth = 0
    while j >= 0:
        t = toks[j]
        if t.kind == "op" and t.text in (")", "}", "]"):
            depth += 1
        elif t.kind == "op" and t.text in OPENERS:
            depth -= 1
            if depth == 0:
                return j
        j -= 1
    return 0


class Unit:
    """One file's tokens with what the file declares its names as."""

    def __init__(self, toks, extra_decls=None):
        self.toks = toks
        self.decls = {}
        self.aliases = {}  # using F = QFile; typedef QFile F; #define F QFile
        self.objects = set()  # names declared as objects, not as functions
        self.collect(toks)
        if extra_decls:
            for name, types in extra_decls.decls.items():
                self.decls.setdefault(name, set()).update(types)
            self.objects |= extra_decls.objects
        self.resources = set()
        self.device_streams = set()  # QDataStream / QTextStream made on a device

    def collect(self, toks):
        denied = FILE_TYPES | STD_STREAMS | PICTURE_TYPES | {"QSettings", "QSaveFile", "QTextStream",
                                                             "QDataStream", "QTemporaryFile"}
        for k, t in enumerate(toks):
            if t.kind != "id" or k + 2 >= len(toks):
                continue
            if t.text == "using" and toks[k + 1].kind == "id" and toks[k + 2].text == "=":
                m = k + 3
                while m < len(toks) and toks[m].text != ";":
                    if toks[m].text in denied:
                        self.aliases[toks[k + 1].text] = toks[m].text
                    m += 1
            elif t.text == "typedef" and toks[k + 1].text in denied or (
                    t.text == "typedef" and toks[k + 1].text == "std" and toks[k + 3].text in denied):
                m = k + 1
                while m + 1 < len(toks) and toks[m + 1].text != ";":
                    m += 1
                self.aliases[toks[m].text] = toks[k + 1].text if toks[k + 1].text in denied else toks[k + 3].text
            elif t.text == "define" and toks[k + 1].kind == "id" and toks[k + 2].text in denied and (
                    k + 3 >= len(toks) or toks[k + 3].line != toks[k + 2].line):
                self.aliases[toks[k + 1].text] = toks[k + 2].text

        # "Type [const] [&*]... name" followed by ; = ( { , ) [ — and
        # "auto name = [new] Type" / make_unique<Type>.
        for k, t in enumerate(toks):
            if t.kind != "id" or k + 1 >= len(toks):
                continue
            nxt = toks[k + 1]
            if not (nxt.kind == "op" and nxt.text in (";", "=", "(", "{", ",", ")", "[", ":")):
                continue
            j = k - 1
            pointer = False
            while j >= 0 and toks[j].kind in ("op", "id") and toks[j].text in ("&", "*", "const", "&&"):
                pointer = pointer or toks[j].text == "*"
                j -= 1
            if j < 0:
                continue
            prev = toks[j]
            types = set()
            if prev.kind == "id" and prev.text not in KEYWORDS:
                types.add(prev.text)
                if prev.text == "char" and pointer:
                    types.add("char*")
            elif prev.kind == "op" and prev.text == ">":
                # unique_ptr<QFile> name: the type inside the brackets.
                o = j - 1
                while o >= 0 and not (toks[o].kind == "op" and toks[o].text == "<"):
                    if toks[o].kind == "id":
                        types.add(toks[o].text)
                    o -= 1
            if (prev.kind == "id" and prev.text == "auto" and nxt.text == "="):
                m = k + 2
                while m < len(toks) and m < k + 12 and not (toks[m].kind == "op" and toks[m].text in (";", "(", "{")):
                    if toks[m].kind == "id":
                        types.add(toks[m].text)
                    m += 1
            if types:
                self.decls.setdefault(t.text, set()).update(types)
                if nxt.text in (";", "=", "{"):
                    self.objects.add(t.text)

    def types_of(self, name):
        return self.decls.get(name, set())


def is_resource(arg):
    """The argument names one of the program's own resources: it begins with a
    ":/..." literal (perhaps wrapped) and chooses nothing else by a condition."""
    if any(t.kind == "op" and t.text == "?" for t in arg):
        return False
    for t in arg:
        if t.kind == "res":
            return True
        if t.kind == "op" and t.text in ("(", "{", "::"):
            continue
        if t.kind == "id" and t.text in RESOURCE_WRAPPERS:
            continue
        return False
    return False


def constant_value(arg):
    """The value of a size written with numbers alone (1 << 30, 64 * 1024), or None."""
    text = []
    for t in arg:
        if t.kind == "num":
            digits = re.sub(r"[uUlL]+$", "", t.text.replace("'", ""))
            if not re.fullmatch(r"(0[xX][0-9a-fA-F]+|[0-9]+)", digits):
                return None
            text.append(str(int(digits, 0)))
        elif t.kind == "op" and t.text in ("+", "-", "*", "<", "(", ")"):
            text.append(t.text)
        else:
            return None
    expr = "".join(text).replace("<<", " << ")
    if "<" in expr.replace("<<", ""):
        return None
    try:
        return eval(expr, {"__builtins__": {}}, {})  # numbers and operators only, checked above
    except Exception:
        return None


def unbounded_size(arg):
    """A read's size that bounds nothing: what the other side has sent, a
    maximum, or a number above the largest cap."""
    if not arg:
        return False
    names = {t.text for t in arg if t.kind == "id"}
    if names & BOUNDING_CALLS:
        return False
    # What is left of a known amount ("want - got.size()") is bounded by it.
    if "size" in names and any(t.kind == "op" and t.text == "-" for t in arg):
        names = names - {"size"}
    if names & UNBOUNDED_SIZES:
        return True
    value = constant_value(arg)
    return value is not None and value > SIZE_CAP


def not_a_path(unit, arg):
    """True when an argument is evidently no path: an address (a device),
    arithmetic (a size times a ratio), a name declared with a type that is no
    string, or a call that gives a picture, a size or a device."""
    if not arg:
        return True
    first = arg[0]
    if first.kind == "op" and first.text in ("&",):
        return True
    if first.kind == "id" and first.text in ("new", "this", "nullptr"):
        return True
    if first.kind == "num":
        return True
    depth = 0
    for t in arg:
        if t.kind == "op" and t.text in OPENERS:
            depth += 1
        elif t.kind == "op" and t.text in (")", "}", "]"):
            depth -= 1
        elif depth == 0 and t.kind == "op" and t.text in ("*", "/") and t is not first:
            return True
    if len(arg) == 1 and first.kind == "id":
        return bool(unit.types_of(first.text) & NOT_PATHS)
    # A call: the name just before its first bracket.
    for k, t in enumerate(arg):
        if t.kind == "op" and t.text in ("(", "{"):
            if k > 0 and arg[k - 1].kind == "id":
                callee = arg[k - 1].text
                if callee in NOT_PATH_CALLS:
                    return True
                if k >= 3 and arg[k - 2].text == "::" and arg[k - 3].text + "::" + callee in NOT_PATH_CALLS:
                    return True
            break
    # The rest of a member chain: image.scaled(...), opened->get().
    last_call = None
    for k, t in enumerate(arg):
        if t.kind == "op" and t.text == "(" and k > 0 and arg[k - 1].kind == "id" and depth_at(arg, k) == 0:
            last_call = arg[k - 1].text
    if last_call in NOT_PATH_CALLS:
        return True
    if first.kind == "id" and len(arg) >= 3 and arg[1].text in (".", "->"):
        if unit.types_of(first.text) & NOT_PATHS and last_call not in ("fileName", "filePath", "path"):
            return True
    return False


def depth_at(arg, k):
    depth = 0
    for t in arg[:k]:
        if t.kind == "op" and t.text in OPENERS:
            depth += 1
        elif t.kind == "op" and t.text in (")", "}", "]"):
            depth -= 1
    return depth


def is_string_like(unit, arg):
    if not arg:
        return False
    if len(arg) == 1 and arg[0].kind in ("str", "res"):
        return True
    if len(arg) == 1 and arg[0].kind == "id":
        return arg[0].text in ("nullptr", "NULL") or "char*" in unit.types_of(arg[0].text)
    if len(arg) == 1 and arg[0].kind == "num" and arg[0].text == "0":
        return True
    return any(t.kind == "id" and t.text in ("constData", "data", "toLatin1", "toUtf8", "c_str") for t in arg)


def looks_like_parameter(arg):
    if arg[0].kind == "id" and arg[0].text in ("const", "volatile"):
        return True
    return arg[-1].kind == "op" and arg[-1].text in ("&", "*", "&&") or (
        len(arg) == 2 and arg[0].kind == "id" and arg[1].kind == "id")


def construction_args(toks, i, word=None):
    """When the type name at i is constructed with arguments, those and the
    name of the object made (or None): `T name(args)`, `T name{args}`,
    `T(args)`, `new T(args)`, `make_unique<T>(args)`, `T name = args`."""
    n = len(toks)
    j = i + 1
    # make_unique<T>(...) / make_shared<T>(...)
    if j < n and toks[j].text == ">" and i >= 2 and toks[i - 1].text == "<" and toks[i - 2].text in (
            "make_unique", "make_shared", "emplace", "emplace_back", "emplace_front"):
        if j + 1 < n and toks[j + 1].text == "(":
            args, _ = group(toks, j + 1)
            return args, None
        return None, None
    # QSharedPointer<QFile>::create(path), std::optional<QFile>::emplace(path)
    if (j + 3 < n and toks[j].text == ">" and i >= 1 and toks[i - 1].text == "<" and toks[j + 1].text == "::"
            and toks[j + 2].text in ("create", "emplace", "make") and toks[j + 3].text == "("):
        args, _ = group(toks, j + 3)
        return args, None
    if i > 0 and toks[i - 1].text in ("::", ".", "->"):
        # std::ifstream and ::QFile are this type; A::QFile is not.
        global_scope = toks[i - 1].text == "::" and (
            i < 2 or toks[i - 2].kind != "id" or toks[i - 2].text in KEYWORDS or toks[i - 2].text == "std")
        if not global_scope:
            return None, None
    if j < n and toks[j].text in ("(", "{"):
        args, _ = group(toks, j)
        if args and looks_like_parameter(args[0]):
            return None, None  # a function type: std::function<QIcon(const X&)>
        return args, None
    name = None
    indirect = False
    while j < n and toks[j].text in ("*", "&", "&&", "const"):
        indirect = indirect or toks[j].text != "const"
        j += 1
    if indirect:
        return None, None
    if j < n and toks[j].kind == "id":
        name = toks[j].text
        j += 1
        if j < n and toks[j].text in ("(", "{"):
            args, _ = group(toks, j)
            # A function's declaration takes typed parameters: "QFile f(const QString& p)".
            if args and len(args[0]) >= 2 and args[0][0].kind == "id" and (
                    args[0][0].text in ("const", "QString", "QStringView", "int", "bool", "QWidget",
                                        "QObject", "std", "auto") or args[0][1].kind == "id"):
                if not (len(args[0]) >= 2 and args[0][1].text in (".", "->", "::", "(", "+")):
                    return None, name
            return args, name
        if j < n and toks[j].text == "=" and (word or toks[i].text) in FILE_TYPES | STD_STREAMS:
            # QFile f = path; (a converting constructor)
            k = j + 1
            arg = []
            while k < n and toks[k].text not in (";", ","):
                arg.append(toks[k])
                k += 1
            if arg and not (arg[0].text in (toks[i].text, "nullptr", "new", "std") or arg[0].text == "{"):
                return [arg], name
    return None, name


def check(unit, path, has_fcntl):
    toks = unit.toks
    found = []

    def hit(rule, tok):
        found.append((rule, tok.line))

    n = len(toks)
    for i, t in enumerate(toks):
        if t.kind != "id":
            continue
        word = unit.aliases.get(t.text, t.text)
        prev = toks[i - 1] if i > 0 else None
        nxt = toks[i + 1] if i + 1 < n else None
        member = prev is not None and prev.kind == "op" and prev.text in (".", "->")

        if (nxt is not None and nxt.text in ("(", "{") and prev is not None and prev.text in (":", ",")
                and word in unit.objects
                and unit.types_of(word) & (FILE_TYPES | STD_STREAMS | PICTURE_TYPES | {"QSettings"})
                and not unit.types_of(word) & {"unique_ptr", "QScopedPointer", "shared_ptr", "QPointer"}):
            # A member made in a constructor's list: file_(path).
            args, _ = group(toks, i + 1)
            kinds = unit.types_of(word)
            if args and not is_resource(args[0]) and (kinds & (FILE_TYPES | STD_STREAMS | {"QSettings"}) or
                                                       not not_a_path(unit, args[0])):
                hit("path" if kinds & (FILE_TYPES | STD_STREAMS) else "load", t)
            continue

        if word in FILE_TYPES:
            if nxt is not None and nxt.text == "::" and i + 2 < n:
                fn = toks[i + 2].text
                if fn == "copy":
                    hit("copy", t)
                elif fn == "rename":
                    hit("rename", t)
                continue
            args, name = construction_args(toks, i, word)
            if args:
                if is_resource(args[0]):
                    if name:
                        unit.resources.add(name)
                elif not (len(args) == 1 and len(args[0]) == 1 and args[0][0].text == "this"):
                    hit("path", t)
            continue

        if word in PICTURE_TYPES:
            if nxt is not None and nxt.text == "::":
                # QImageReader::imageFormat(path) opens the file to look at it.
                if (word == "QImageReader" and i + 3 < n and toks[i + 2].text == "imageFormat"
                        and toks[i + 3].text == "("):
                    args, _ = group(toks, i + 3)
                    if args and not is_resource(args[0]) and not not_a_path(unit, args[0]):
                        hit("load", t)
                continue
            args, name = construction_args(toks, i, word)
            if not args or is_resource(args[0]):
                continue
            if word in ("QImage", "QPixmap", "QBitmap"):
                # (path[, format[, flags]]) against (size, format), (w, h[, format]), (data, w, h, ...).
                if len(args) == 1:
                    if not not_a_path(unit, args[0]):
                        hit("load", t)
                elif is_string_like(unit, args[1]):
                    hit("load", t)
            elif word == "QIcon":
                if len(args) == 1 and not not_a_path(unit, args[0]):
                    hit("load", t)
            else:
                if not not_a_path(unit, args[0]):
                    hit("load", t)
            continue

        if word == "QSettings":
            if nxt is not None and nxt.text == "::":
                continue
            args, _ = construction_args(toks, i, word)
            if not args or is_resource(args[0]):
                continue
            if args[0] and args[0][0].text == "QSettings":
                continue  # (Scope | Format, ...): the standard places
            if len(args) == 1 and args[0][0].text not in ("this", "parent", "nullptr"):
                hit("settings", t)
            elif len(args) >= 2 and any(x.kind == "id" and x.text.endswith("Format") for x in args[1]):
                hit("settings", t)
            continue

        if word in ("QTextStream", "QDataStream"):
            if nxt is not None and nxt.text == "::":
                continue
            args, name = construction_args(toks, i, word)
            if not args:
                continue
            a = args[0]
            # A stream on a device (a reply, a child, a file) reads as much as
            # the data says with ">>"; one on bytes in memory is bounded.
            in_memory = any(x.kind == "id" and (x.text in IN_MEMORY or unit.types_of(x.text) & IN_MEMORY)
                            for x in a)
            if name and not in_memory and not is_resource(a):
                unit.device_streams.add(name)
            if any(x.kind == "id" and x.text in ("stdin", "fopen", "fdopen", "popen") for x in a):
                hit("stream", t)
            elif len(a) == 1 and a[0].kind == "id" and "FILE" in unit.types_of(a[0].text):
                hit("stream", t)
            elif len(a) == 2 and a[0].text == "&" and unit.types_of(a[1].text) & FILE_TYPES:
                hit("stream", t)
            continue

        if word == "QSaveFile":
            continue
        if word == "QTemporaryFile" and nxt is not None and nxt.text == "::":
            if i + 3 < n and toks[i + 2].text == "createNativeFile" and toks[i + 3].text == "(":
                hit("copy", t)
            continue

        if word in STD_STREAMS:
            if member:
                continue
            hit("stdio", t)
            continue

        if (word in unit.device_streams and nxt is not None and nxt.text == ">" and i + 2 < n
                and toks[i + 2].text == ">" and not member):
            hit("readall", t)
            continue

        if nxt is None or nxt.text != "(":
            # The call taken as a value, to be called elsewhere: &::open, fopen.
            if not member and word in STDIO_CALLS | {"popen", "mmap", "mmap64", "copy_file"}:
                hit("popen" if word == "popen" else "mmap" if word.startswith("mmap") else
                    "copy" if word == "copy_file" else "stdio", t)
            elif word in OPEN_CALLS and prev is not None and prev.text == "::" and (
                    i < 2 or toks[i - 2].kind != "id" or toks[i - 2].text == "std"):
                hit("open", t)
            continue

        if word in STDIO_CALLS and not member:
            hit("stdio", t)
            continue
        if word in ("popen", "_popen") and not member:
            hit("popen", t)
            continue
        if word in ("mmap", "mmap64") and not member:
            args, _ = group(toks, i + 1)
            if not any(x.text in ("MAP_ANONYMOUS", "MAP_ANON") for a in args for x in a):
                hit("mmap", t)
            continue
        if word in ("copy_file",) and not member:
            hit("copy", t)
            continue
        if word == "copy" and prev is not None and prev.text == "::" and i >= 2 and toks[i - 2].text == "filesystem":
            hit("copy", t)
            continue

        if word in OPEN_CALLS:
            if member:
                # A QSaveFile opened for reading reads the path it was given.
                if i >= 2 and toks[i - 2].kind == "id" and "QSaveFile" in unit.types_of(toks[i - 2].text):
                    args, _ = group(toks, i + 1)
                    if any(x.text in ("ReadOnly", "ReadWrite") for a in args for x in a):
                        hit("path", t)
                continue
            args, _ = group(toks, i + 1)
            flags = {x.text for a in args for x in a}
            qualified_global = prev is not None and prev.text == "::" and (
                i < 2 or toks[i - 2].kind != "id" or toks[i - 2].text == "std")
            qualified_other = prev is not None and prev.text == "::" and not qualified_global
            if qualified_other:
                continue
            declared = prev is not None and (prev.kind == "id" and prev.text not in KEYWORDS or prev.text in (
                ">", "~")) and not qualified_global
            if declared:
                continue
            c_call = qualified_global or any(f.startswith("O_") for f in flags) or (has_fcntl and len(args) >= 2)
            if c_call and not flags & NONBLOCKING:
                hit("open", t)
            continue

        if member and word in ("setFileName", "addFile"):
            args, _ = group(toks, i + 1)
            receiver = toks[i - 2] if i >= 2 else None
            rtypes = unit.types_of(receiver.text) if receiver is not None and receiver.kind == "id" else set()
            if "QSaveFile" in rtypes or "QImageWriter" in rtypes:
                continue
            if args and is_resource(args[0]):
                if receiver is not None:
                    unit.resources.add(receiver.text)
                continue
            hit("path" if word == "setFileName" else "load", t)
            continue

        if word == "load" and prev is not None and prev.text == "::" and i >= 2 and toks[i - 2].text in LOADERS:
            # QPdfDocument::load(path), spelled as its declaration names it.
            args, _ = group(toks, i + 1) if nxt is not None and nxt.text == "(" else ([], 0)
            if args and not (is_resource(args[0]) or args[0][0].text == "&" or not_a_path(unit, args[0])):
                hit("load", t)
            continue

        if member and word == "load":
            receiver = toks[i - 2] if i >= 2 else None
            if receiver is None:
                continue
            if receiver.kind == "id":
                rtypes = unit.types_of(receiver.text)
            elif receiver.text == ")":
                o = back_to_open(toks, i - 2)
                rtypes = {toks[o - 1].text} if o > 0 else set()
            else:
                rtypes = set()
            if not rtypes & LOADERS:
                continue
            args, _ = group(toks, i + 1)
            if args and (is_resource(args[0]) or args[0][0].text == "&" or not_a_path(unit, args[0])):
                continue
            hit("load", t)
            continue

        if word == "addApplicationFont" or word == "addApplicationFontFromData":
            if word == "addApplicationFont":
                args, _ = group(toks, i + 1)
                if not (args and is_resource(args[0])):
                    hit("load", t)
            continue

        if member and word == "emplace":
            receiver = toks[i - 2] if i >= 2 else None
            rtypes = unit.types_of(receiver.text) if receiver is not None and receiver.kind == "id" else set()
            args, _ = group(toks, i + 1)
            if args and not is_resource(args[0]):
                if rtypes & (FILE_TYPES | STD_STREAMS):
                    hit("path", t)
                elif rtypes & PICTURE_TYPES and not not_a_path(unit, args[0]):
                    hit("load", t)
            continue

        if member and word in ("readLine", "peek", "read"):
            args, _ = group(toks, i + 1)
            receiver = toks[i - 2] if i >= 2 else None
            if receiver is not None and receiver.kind == "id" and receiver.text in unit.resources:
                continue
            if word == "readLine" and not args:
                hit("readall", t)
            elif word == "peek" and args:
                # Looked at and left in the buffer: a bounded read takes it.
                hit("size", t)
            elif len(args) == 1 and unbounded_size(args[0]):
                hit("size", t)
            continue

        if member and word == "readAll":
            args, _ = group(toks, i + 1)
            if args:
                continue
            receiver = toks[i - 2] if i >= 2 else None
            if receiver is not None and receiver.kind == "id" and receiver.text in unit.resources:
                continue
            if receiver is not None and receiver.text == ")":
                o = back_to_open(toks, i - 2)
                inner, _ = group(toks, o)
                if o > 0 and toks[o - 1].text in FILE_TYPES and inner and is_resource(inner[0]):
                    continue
            hit("readall", t)
            continue

        if word in ("readAllStandardOutput", "readAllStandardError"):
            hit("child", t)
            continue
    return found


def sibling_headers(path):
    stem, _ = os.path.splitext(path)
    for ext in ("h", "hh", "hpp", "hxx", "inl", "ipp"):
        p = stem + "." + ext
        if p != path and os.path.isfile(p):
            yield p


def read(path):
    with open(path, "rb") as f:
        return f.read().decode("utf-8", "replace")


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "src")
    files = []
    for top, dirs, names in os.walk(root):
        dirs.sort()
        for name in sorted(names):
            ext = name.rsplit(".", 1)[-1].lower() if "." in name else ""
            if ext in EXTENSIONS:
                files.append(os.path.join(top, name))
    lines_out = []
    for path in files:
        rel = os.path.relpath(path, root).replace(os.sep, "/")
        text = read(path)
        toks = unwrap_namespace(tokenize(text))
        extra = Unit([])
        for header in sibling_headers(path):
            declared = Unit(unwrap_namespace(tokenize(read(header))))
            for name, types in declared.decls.items():
                extra.decls.setdefault(name, set()).update(types)
            extra.objects |= declared.objects
        unit = Unit(toks, extra)
        has_fcntl = re.search(r"#\s*include\s*[<\"](sys/)?fcntl\.h[>\"]", text) is not None
        allowed = ALLOWED.get(rel)
        allowed_rules = set(allowed[0].split()) if allowed else set()
        source = text.split("\n")
        for rule, line in check(unit, path, has_fcntl):
            if "*" in allowed_rules or rule in allowed_rules:
                continue
            shown = source[line - 1].strip() if 0 < line <= len(source) else ""
            lines_out.append(f"{rel}:{line}: {MESSAGES[rule]}\n    {shown}")
    if lines_out:
        print("\n".join(lines_out))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
