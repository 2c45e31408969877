"""The lab's judge answers as a real Xray core does, and so may stand in for it: on every document whose verdict a real
core gave, and on every document that the app builds from those. Needs no lab."""

import json
import os
from pathlib import Path

import pytest

from lab import xray_rules
from lab.paths import REPOSITORY

_DATA = REPOSITORY / "tests/data/xray"
CASES = [json.loads(line) for line in (_DATA / "verdicts.jsonl").read_text().splitlines()]
_GEO = json.loads((_DATA / "geo-categories.json").read_text())
# The native verdict test writes there the documents that the app builds from the cases, when it is named.
BUILT = os.environ.get("KIVO_BUILT_DOCUMENTS")


def verdict(document):
    """What the lab's core would do: "accept", "refuse" (exit 23) or "panic" (exit 2)."""
    try:
        xray_rules.check(document, {name.upper() for name in _GEO["geosite"]}, {name.upper() for name in _GEO["geoip"]})
    except xray_rules.Crashed:
        return "panic"
    except xray_rules.Refused:
        return "refuse"
    return "accept"


def test_the_lab_judges_every_document_as_a_real_core_did():
    wrong = [f"{case['id']} ({case['what']}): the core would {case['real']}, the lab would {found}"
             for case in CASES if (found := verdict(case["document"])) != case["real"]]
    assert not wrong, "\n".join(wrong)


@pytest.mark.skipif(not BUILT, reason="KIVO_BUILT_DOCUMENTS names no folder of built documents")
def test_every_document_that_the_app_builds_from_the_cases_passes_the_lab():
    files = sorted(Path(BUILT).glob("*.json"))
    assert files, f"no documents in {BUILT}"
    refused = [f"{file.name}: {found}" for file in files if (found := verdict(json.loads(file.read_text()))) != "accept"]
    assert not refused, "\n".join(refused)
