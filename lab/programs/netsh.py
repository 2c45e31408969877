"""`netsh advfirewall firewall delete rule name=NAME`, on the rules that win32/firewall_policy.cpp keeps."""


async def main(call):
    *verb, name = call.arguments
    if verb != ["advfirewall", "firewall", "delete", "rule"] or not name.startswith("name="):
        return 1
    record = call.unix_path(r"C:\firewall.txt")
    rules = record.read_text().splitlines(keepends=True) if record.exists() else []
    kept = [rule for rule in rules if not rule.startswith(f"Name={name.removeprefix('name=')}|")]
    record.write_text("".join(kept))
    return 0 if kept != rules else 1
