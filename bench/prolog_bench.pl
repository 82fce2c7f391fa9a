% The programs of prolog_bench in standard Prolog, for SWI-Prolog: naive
% reverse of a 30-element list (496 logical inferences a run) and the
% 8-queens search with its solutions counted by a failing goal. Each prints
% its best time of five and its logical inferences per second.

app([], L, L).
app([H|T], L, [H|R]) :- app(T, L, R).

nrev([], []).
nrev([H|T], R) :- nrev(T, RT), app(RT, [H], R).

range(N, N, [N]) :- !.
range(M, N, [M|Ns]) :- M < N, M1 is M + 1, range(M1, N, Ns).

list30([1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30]).

nrev_runs(0) :- !.
nrev_runs(K) :- list30(L), nrev(L, _), K1 is K - 1, nrev_runs(K1).

sel(X, [X|T], T).
sel(X, [H|T], [H|R]) :- sel(X, T, R).

perm([], []).
perm(L, [H|T]) :- sel(H, L, R), perm(R, T).

safe([]).
safe([Q|Qs]) :- noattack(Q, Qs, 1), safe(Qs).

noattack(_, [], _).
noattack(Q, [Y|Ys], D) :- Q - Y =\= D, Y - Q =\= D, D1 is D + 1, noattack(Q, Ys, D1).

queens(Qs) :- range(1, 8, L), perm(L, Qs), safe(Qs).

:- dynamic(solutions/1).
count_queens :- retractall(solutions(_)), assert(solutions(0)),
    ( queens(_), retract(solutions(N)), N1 is N + 1, assert(solutions(N1)), fail ; true ).

best_of(Goal, Ms, Inferences) :-
    findall(T-I, (between(1, 5, _),
                  statistics(inferences, I0), statistics(cputime, T0),
                  call(Goal),
                  statistics(cputime, T1), statistics(inferences, I1),
                  T is (T1 - T0) * 1000, I is I1 - I0), Runs),
    msort(Runs, [Ms-Inferences|_]).

% Inferences: 496 a naive reverse; for the queens, the 1,098,546 that
% SWI-Prolog counts for the search (the same figure prolog_bench uses).
report(Name, Goal, Inferences) :-
    best_of(Goal, Ms, _),
    ( Ms > 0 -> Lips is Inferences / (Ms / 1000) ; Lips = 0 ),
    format("~w~t~20|~t~1f~30| ms  ~t~0f~42| LIPS~n", [Name, Ms, Lips]).

main :-
    report('nrev 30 x 20000', nrev_runs(20000), 9920000),
    report('8 queens, all', count_queens, 1098546),
    halt.

:- initialization(main).
