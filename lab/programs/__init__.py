"""Stand-ins for Windows programs. Each module is named for its program and has `async def main(call)`."""

import importlib
import pkgutil


def stand_ins():
    names = [module.name for module in pkgutil.iter_modules(__path__)]
    return {name: importlib.import_module(f"{__name__}.{name}").main for name in names}
