"""`tasklist /fo csv /nh`, with filters of the form `/fi "PID eq 12"` or `/fi "SESSIONNAME ne Services"`."""


def _columns(process):
    return {
        "imagename": process.name,
        "pid": str(process.pid),
        "sessionname": "Console" if process.session else "Services",
        "session": str(process.session),
        "memusage": "1,024 K",
    }


def _passes(columns, condition):
    column, comparison, value = condition.lower().split(" ", 2)
    return (columns[column].lower() == value) == {"eq": True, "ne": False}[comparison]


async def main(call):
    conditions = [value for option, value in zip(call.arguments, call.arguments[1:]) if option.lower() == "/fi"]
    rows = [row for row in map(_columns, call.processes) if all(_passes(row, condition) for condition in conditions)]
    lines = [",".join(f'"{value}"' for value in row.values()) for row in rows]
    await call.write_lines(lines or ["INFO: No tasks are running which match the specified criteria."])
    return 0
