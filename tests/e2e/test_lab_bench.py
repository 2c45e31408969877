"""The bench's table: a figure that a stage did not measure fails the run instead of passing for one within its goal.
Needs no lab."""

from lab import bench


def test_a_goal_without_its_figure_fails_the_run(capsys):
    figures = {name: goal for name, (goal, _) in bench.GOALS.items()}
    assert bench.print_table(figures)
    del figures["check_3000_ms"]
    assert not bench.print_table(figures)
    assert "check_3000_ms" in next(line for line in capsys.readouterr().out.splitlines() if "NOT MEASURED" in line)


def test_a_longest_hold_needs_each_of_its_parts():
    median = {"devices_1000_open": 30, "devices_10000_open": 40, "devices_open_stall": 45, "devices_undo_stall": 20}
    assert "devices_stall_ms" not in bench.devices_figures(median)
    assert bench.devices_figures(median | {"lan_allow_stall": 60})["devices_stall_ms"] == 60
