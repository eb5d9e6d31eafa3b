#!/usr/bin/env python3
# Checks that the solver library's layers call only downwards: every function an object file of a
# layer calls that is defined in the library must be defined in the same layer or a lower one
# (sibling engines never call each other). Includes are already checked by the build; this
# catches a call through a declaration that sits lower than its definition. Run from the source
# root with the build folder as argument; exits 1 and lists the calls when one goes the wrong way.
import subprocess,glob,os,collections,sys
build=sys.argv[1] if len(sys.argv)>1 else 'build'
rank={'core':0,'model':1,'simplex':2,'barlink':2,'nlp':2,'io':2,'presolve':2,'dispatch':3,'mip':4,'global':4,'iis':4,'sampling':4,'stochastic':4,'api':5}
defs={}; undefs=collections.defaultdict(set)
for layer in rank:
    for o in glob.glob(f'{build}/clib/CMakeFiles/zk_{layer}.dir/{layer}/*.o'):
        if not os.path.exists(f'clib/{layer}/'+os.path.basename(o)[:-2]): continue
        for line in subprocess.check_output(['nm','-C',o],text=True).splitlines():
            p=line.split(None,2)
            if len(p)==3 and p[1] in 'TW': defs.setdefault(p[2],layer)
            elif len(p)==2 and p[0]=='U': undefs[(layer,os.path.basename(o))].add(p[1])
n=0
for (layer,o),syms in sorted(undefs.items()):
    for s in sorted(syms):
        dl=defs.get(s)
        if dl and dl!=layer and rank[dl]>=rank[layer]:
            print(f'{layer}/{o} -> {dl}: {s}'); n+=1
print(n,'calls against the layer order')
sys.exit(1 if n else 0)
