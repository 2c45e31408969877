"""The project's own source rules: the layer order, that every user text is translated, and a trap of coroutines."""

import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
TABLE = ROOT / "app/core/translations.tsv"

TOKEN = re.compile(r"""//[^\n]*|/\*.*?\*/|'(?:\\.|[^'\\\n])'|R"(\w*)\(.*?\)\1"|(?P<run>(?:u?"(?:\\.|[^"\\\n])*"\s*)+)""",
                   re.S)
LITERAL = re.compile(r'"((?:\\.|[^"\\])*)"')
ESCAPE = re.compile(r"\\(u[0-9a-fA-F]{4}|.)")
RUSSIAN = re.compile("[А-Яа-яЁё]")
PLACEHOLDER = re.compile(r"\{[A-Za-z]+\}")
NOT_A_TEXT = "// not translated"  # Marks a line whose Russian literal is data, such as a stored name.


def sources(folder):
    for path in sorted((ROOT / folder).rglob("*")):
        if path.suffix in (".cpp", ".h"):
            yield path.relative_to(ROOT), path.read_text(encoding="utf-8")


def allowed_folders():
    """For each folder of the product, the folders that it may include."""
    allowed = {}
    for name, arguments in re.findall(r"kivo_layer\((\S+)([^)]*)\)", (ROOT / "app/CMakeLists.txt").read_text()):
        uses = arguments.split("LINKS")[0].split()[1:]
        allowed[f"app/{name}"] = {f"app/{name}", "common"}.union(*(allowed[f"app/{used}"] for used in uses))
    allowed["app/entry"] = {"app", "common"}
    return allowed | {folder: {folder, "common"} for folder in ("common", "runner", "service")}


def check_layers():
    for folder, allowed in allowed_folders().items():
        for path, code in sources(folder):
            for included in re.findall(r'^#include "([^"]+)"', code, re.M):
                if not any(included.startswith(f"{other}/") for other in allowed):
                    yield f"{path}: {folder} may not include {included}"


def unescape(text):
    return ESCAPE.sub(lambda m: chr(int(m[1][1:], 16)) if len(m[1]) > 1 else {"n": "\n"}.get(m[1], m[1]), text)


def russian_literals(code):
    """Each Russian text of a source file with its line number; adjacent literals count as one text."""
    lines = code.split("\n")
    for token in TOKEN.finditer(code):
        text = unescape("".join(LITERAL.findall(token["run"] or "")))
        if RUSSIAN.search(text):
            number = code.count("\n", 0, token.start()) + 1
            if NOT_A_TEXT not in lines[number - 1]:
                yield number, text


def check_translations():
    known = set()
    previous = ""
    for number, row in enumerate(TABLE.read_text(encoding="utf-8").splitlines(), 1):
        russian, _, english = map(unescape, row.partition("\t"))
        if not english or russian in known:
            yield f"{TABLE.name}:{number}: the row has no English text, or repeats another"
        if russian.lower() < previous:
            yield f"{TABLE.name}:{number}: the row is out of order: the rows are sorted by their Russian text, case aside"
        previous = russian.lower()
        if set(PLACEHOLDER.findall(russian)) != set(PLACEHOLDER.findall(english)):
            yield f"{TABLE.name}:{number}: the placeholders of the two texts differ"
        known.add(russian)

    with_context = {part for key in known if "|" in key for part in key.split("|")}
    for path, code in sources("app"):
        for number, text in russian_literals(code):
            if text not in known and text not in with_context:
                yield f"{path}:{number}: {TABLE.name} has no row for {text!r}"
        # Inside a QObject, a bare tr() is Qt's: it compiles and translates nothing.
        if path.stem != "i18n" and re.search(r"(?<!i18n::)\btr\(", TOKEN.sub("", code)):
            yield f"{path}: write i18n::tr(), not tr()"


def check_coroutine_returns():
    """QCoro moves from whatever a co_return names, so returning a member would empty it."""
    for path, code in sources("app"):
        for number, line in enumerate(code.split("\n"), 1):
            if re.search(r"co_return \*?(\w+_|settings)((\.|->)\w+)*;", line):
                yield f"{path}:{number}: co_return empties what it names; write std::as_const(...)"


if __name__ == "__main__":
    problems = [*check_layers(), *check_translations(), *check_coroutine_returns()]
    sys.exit("\n".join(problems) or None)
