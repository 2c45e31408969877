"""`tasklist /fo csv /nh`, with filters of the form `/fi "PID eq 12"` or `/fi "SESSIONNAME ne Services"`."""


def _is_service(process, processes):
    """Wine has one session for everything, so a service is known by its descent."""
    ancestors = {other.pid: other for other in processes}
    while process and process.name != "services.exe":
        process = ancestors.pop(process.parent, None)
    return process is not None


def _columns(process, is_service):
    return {
        "imagename": process.name,
        "pid": str(process.pid),
        "sessionname": "Services" if is_service else "Console",
        "session": "0" if is_service else "1",
        "memusage": "1,024 K",
    }


def _passes(columns, condition):
    column, comparison, value = condition.lower().split(" ", 2)
    return (columns[column].lower() == value) == {"eq": True, "ne": False}[comparison]


async def main(call):
    conditions = [value for option, value in zip(call.arguments, call.arguments[1:]) if option.lower() == "/fi"]
    rows = [_columns(process, _is_service(process, call.processes)) for process in call.processes]
    rows = [row for row in rows if all(_passes(row, condition) for condition in conditions)]
    lines = [",".join(f'"{value}"' for value in row.values()) for row in rows]
    await call.write_lines(lines or ["INFO: No tasks are running which match the specified criteria."])
    return 0
