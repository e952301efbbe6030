#!/usr/bin/env python3
"""The whole show (folder import + movie build at 1920x1080) made by Maravel's bench_whole_show
beside the same slideshow made by ffmpeg's own filter graph (filtergraph-show.py), interleaved in
one run: each round runs both on all cores, then both pinned to one core (taskset -c 0). Reports
the medians of wall time, CPU time (user + system) and peak memory (max RSS) over the rounds, and
Maravel's ratios to the filter graph. The machine's load average is printed before and after.

usage: compare-filtergraph.py BUILD_DIR [--rounds 3] [--photos 20] [--filtergraph PATH]
                              [--memory 5,20,60] [--work DIR] [--baseline OTHER_BUILD_DIR]
  --memory: afterwards, Maravel alone on all cores for each photo count.
  --baseline: another build of bench_whole_show (an earlier version) run in the same rounds, so
              that before and after are measured under the same load of a shared machine."""
import argparse, os, shutil, statistics, subprocess, sys, tempfile

here = os.path.dirname(os.path.abspath(__file__))
ap = argparse.ArgumentParser()
ap.add_argument('build')
ap.add_argument('--rounds', type=int, default=3)
ap.add_argument('--photos', type=int, default=20)
ap.add_argument('--filtergraph', default='/work/shared/bench/filtergraph-show.py')
ap.add_argument('--memory', default='')
ap.add_argument('--work', default='')
ap.add_argument('--baseline', default='')
args = ap.parse_args()

def bench_in(build):
    return os.path.join(os.path.abspath(build), 'bench', 'bench_whole_show')


bench = bench_in(args.build)
baseline = bench_in(args.baseline) if args.baseline else ''
work = args.work or tempfile.mkdtemp(prefix='compare-filtergraph-')
os.makedirs(work, exist_ok=True)


def photo_folder(count):
    """A folder of `count` photos, made once and kept in `work` for later runs."""
    folder = os.path.join(work, f'photos{count}')
    have = len([f for f in os.listdir(folder) if f.endswith('.jpg')]) if os.path.isdir(folder) else 0
    if have != count:
        shutil.rmtree(folder, ignore_errors=True)
        subprocess.run([bench, '--write-photos', folder, str(count)], check=True)
    return folder


def timed(cmd, env=None):
    """Runs cmd under /usr/bin/time: (wall s, CPU s, peak MB, stdout)."""
    out = os.path.join(work, 'time.txt')
    p = subprocess.run(['/usr/bin/time', '-f', '%e %U %S %M', '-o', out] + cmd, env=env,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if p.returncode != 0:
        sys.exit(f'failed ({p.returncode}): {" ".join(cmd)}\n{p.stdout[-3000:]}')
    e, u, s, m = open(out).read().split()[-4:]
    return float(e), float(u) + float(s), int(m) / 1024.0, p.stdout


def maravel(folder, pinned, program=None):
    env = dict(os.environ, WHOLE_SHOW_PHOTOS=folder, QT_QPA_PLATFORM='offscreen')
    cmd = (['taskset', '-c', '0'] if pinned else []) + [program or bench, '--benchmark_counters_tabular=true']
    r = timed(cmd, env)
    line = [l for l in r[3].splitlines() if l.startswith('BM_WholeShow')]
    return r[:3] + (line[-1] if line else '',)


def filtergraph(folder, pinned):
    cmd = (['taskset', '-c', '0'] if pinned else []) + [sys.executable, args.filtergraph, folder,
                                                         os.path.join(work, 'filtergraph.mov')]
    return timed(cmd)[:3]


def load():
    return ' '.join(open('/proc/loadavg').read().split()[:3])


folder = photo_folder(args.photos)
print(f'photos: {args.photos} in {folder}; cores: {os.cpu_count()}; load average before: {load()}')
results = {k: [] for k in ('b', 'm', 'f', 'bp', 'mp', 'fp')}
for r in range(args.rounds):
    for pinned in (False, True):
        tag = 'pinned' if pinned else 'all cores'
        p = 'p' if pinned else ''
        if baseline:
            b = maravel(folder, pinned, baseline)
            results['b' + p].append(b[:3])
            print(f'round {r + 1} {tag}: baseline {b[0]:.2f} s wall {b[1]:.2f} s CPU {b[2]:.0f} MB | load {load()}')
            print(f'    {b[3]}')
        m = maravel(folder, pinned)
        f = filtergraph(folder, pinned)
        results['m' + p].append(m[:3])
        results['f' + p].append(f)
        print(f'round {r + 1} {tag}: maravel {m[0]:.2f} s wall {m[1]:.2f} s CPU {m[2]:.0f} MB | '
              f'filter graph {f[0]:.2f} s wall {f[1]:.2f} s CPU {f[2]:.0f} MB | load {load()}')
        print(f'    {m[3]}')
        sys.stdout.flush()


def med(key, i):
    return statistics.median(x[i] for x in results[key])


print(f'load average after: {load()}\n')
print('| | wall | CPU | peak memory |\n|---|---|---|---|')
names = {'b': 'baseline, all cores', 'm': 'Maravel, all cores', 'f': 'filter graph, all cores',
         'bp': 'baseline pinned to one core', 'mp': 'Maravel pinned to one core',
         'fp': 'filter graph pinned to one core'}
for k in ('b', 'm', 'f', 'bp', 'mp', 'fp'):
    if results[k]:
        print(f'| {names[k]} | {med(k, 0):.2f} s | {med(k, 1):.2f} s | {med(k, 2):.0f} MB |')
pairs = [('m', 'f', 'Maravel / filter graph, all cores'), ('mp', 'fp', 'Maravel / filter graph, pinned')]
if baseline:
    pairs = [('b', 'f', 'baseline / filter graph, all cores'), ('bp', 'fp', 'baseline / filter graph, pinned')] + pairs
for a, b, tag in pairs:
    print(f'| ratio {tag} | {med(a, 0) / med(b, 0):.3f} | {med(a, 1) / med(b, 1):.3f} | '
          f'{med(a, 2) / med(b, 2):.3f} |')

if args.memory:
    print('\n| photos | program | wall | CPU | peak memory |\n|---|---|---|---|---|')
    for n in [int(x) for x in args.memory.split(',')]:
        folder_n = photo_folder(n)
        for name, program in ([('baseline', baseline)] if baseline else []) + [('Maravel', bench)]:
            m = maravel(folder_n, False, program)
            print(f'| {n} | {name} | {m[0]:.2f} s | {m[1]:.2f} s | {m[2]:.0f} MB |')
            sys.stdout.flush()
