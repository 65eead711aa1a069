import sys, re, statistics
# table.py "label@log" ... : per figure of each series log (series.sh), A median [min-max], B median [min-max], B/A of the medians
figs = ["rssStart12sMB", "rssAfterPreviewsMB", "inputChangeMs", "inputChangeCpuMs", "inputChangeFaults",
        "languageSwitchMs", "languageSwitchCpuMs", "languageSwitchFaults", "calcOverviewMs",
        "openPreviewFirstMs", "openPreviewLaterMs", "startPreviewFirstMs", "startPreviewLaterMs",
        "previewFirstCpuMs", "previewLaterCpuMs", "previewFirstToLaterCpu", "previewFirstMs", "previewLaterMs",
        "previewFirstFaults", "previewLaterFaults",
        "pageSwitchCpuMs", "pageSwitchFaults", "pageSwitchMs", "pageSwitchFirstCpuMs", "pageSwitchFirstFaults",
        "rotateFrameCpuMs", "rotateFps",
        "emptyStartLongestWaitMs", "afterOpenLongestWaitMs", "projectStartLongestWaitMs", "afterOpenCpuMs",
        "afterOpenFaults", "openToFirstPreviewCpuMs", "openToFirstPreviewFaults", "openPreviewFirstCpuMs",
        "openPreviewLaterCpuMs", "openPreviewFirstToLaterCpu", "startToFirstPreviewCpuMs",
        "startToFirstPreviewFaults", "startPreviewFirstCpuMs", "startPreviewLaterCpuMs",
        "startPreviewFirstToLaterCpu"]
def read(path):
    runs = []
    for line in open(path):
        m = re.match(r"== round (\d+) (\w) \(.*\) load: ([\d.]+)", line)
        if m:
            runs.append({"side": m.group(2), "load": float(m.group(3))}); continue
        if line.startswith("A = "): break
        if runs and " " in line.strip():
            k, _, v = line.strip().partition(" ")
            try: runs[-1].setdefault(k, float(v))
            except ValueError: pass
    return runs
def fmt(v):
    return ("%.0f" % v) if abs(v) >= 100 else ("%.1f" % v) if abs(v) >= 10 else ("%.2f" % v)
for arg in sys.argv[1:]:
    label, path = arg.rsplit("@", 1)
    runs = read(path)
    loads = [r["load"] for r in runs]
    print("\n### %s  (load at each run's start %.0f-%.0f)" % (label, min(loads), max(loads)))
    print("| figure | A median [min-max] (n) | B median [min-max] (n) | B/A |")
    print("|---|---|---|---|")
    for f in figs:
        a = [r[f] for r in runs if r["side"] == "A" and f in r]
        b = [r[f] for r in runs if r["side"] == "B" and f in r]
        if not a or not b: continue
        ma, mb = statistics.median(a), statistics.median(b)
        print("| %s | %s [%s-%s] (%d) | %s [%s-%s] (%d) | %.2f |" % (f, fmt(ma), fmt(min(a)), fmt(max(a)), len(a),
              fmt(mb), fmt(min(b)), fmt(max(b)), len(b), mb / ma if ma else float("nan")))
