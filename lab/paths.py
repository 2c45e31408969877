"""Where the lab finds the build's products and keeps its own files."""

import os
from pathlib import Path

REPOSITORY = Path(__file__).resolve().parent.parent
DIST = REPOSITORY / "build/windows/dist"
TOOLS = REPOSITORY / "build/windows/bin"
CACHE = Path(os.environ.get("XDG_CACHE_HOME") or Path.home() / ".cache") / "kivovpn"

# Each lab mounts a file system of its own here, so labs share the name and nothing else.
SCRATCH = CACHE / "lab"
