"""The lab's web hosts. Each module defines one `Host`, which a lab offers as `lab.hosts.<module name>`."""

import importlib
import pkgutil

from ..web import Host


def host_classes():
    for name in (module.name for module in pkgutil.iter_modules(__path__)):
        module = importlib.import_module(f"{__name__}.{name}")
        for value in vars(module).values():
            if isinstance(value, type) and issubclass(value, Host) and value.__module__ == module.__name__:
                yield name, value
