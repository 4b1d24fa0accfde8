// The explicit step schemes, written once over any state whose elements lie in one contiguous run: the
// few coordinates of an ordinary differential equation and the whole node grid of a parabolic system
// use the same code, so they compute the same numbers.
//
// A scheme takes the right-hand side with each step and works in stages that the caller owns and sizes
// beforehand, so a step allocates nothing. The state types only need an Elements() overload giving the
// first element; the number of elements comes as n, a compile-time constant (std::integral_constant)
// where the loops should unroll, or a plain count.
//
// F is called as F(state, t, derivative): it must fill every element of derivative with the time
// derivative of state at t. Exceptions it raises pass through the step unchanged.
//
// x and next may be the same object (a step in place): every element of next is written from the same
// element of x alone, after the last stage has read x.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>

namespace tv {

inline long double* Elements(long double* p) {
    return p;
}
inline const long double* Elements(const long double* p) {
    return p;
}
template <std::size_t n> long double* Elements(std::array<long double, n>& a) {
    return a.data();
}
template <std::size_t n> const long double* Elements(const std::array<long double, n>& a) {
    return a.data();
}

// The work space of a step: stage derivatives K1 ... K6, the trial state Y at which the later stages
// are evaluated and the per-element error estimate E. A scheme touches only the stages it needs; E
// keeps the estimate of the last step of a scheme that makes one.
template <typename S> struct TStepStages { S K1, K2, K3, K4, K5, K6, Y, E; };

namespace schemes {

// Maximum norm of the estimate: |E(1)|, replaced by a larger |E(i)| in increasing order of i.
template <typename S, typename L> long double EstimateNorm(const TStepStages<S>& w, L n) {
    const long double* e = Elements(w.E);
    long double err = std::fabs(e[0]);
    for (std::size_t i = 1; i < n; ++i)
        if (std::fabs(e[i]) > err)
            err = std::fabs(e[i]);
    return err;
}

// "R-K 1st order (Euler)": one stage, no estimate.
template <typename S, typename X, typename L, typename F>
void Euler(F& f, TStepStages<S>& w, L n, const X& x, X& next, long double& T, long double h) {
    f(x, T, w.K1);
    const long double* x0 = Elements(x);
    const long double* k1 = Elements(w.K1);
    long double* x1 = Elements(next);
    for (std::size_t i = 0; i < n; ++i)
        x1[i] = x0[i] + h * k1[i];
    T = T + h;
}

// Heun's two-stage scheme (second order, no estimate).
template <typename S, typename X, typename L, typename F>
void Heun(F& f, TStepStages<S>& w, L n, const X& x, X& next, long double& T, long double h) {
    const long double t = T;
    f(x, t, w.K1);
    const long double* x0 = Elements(x);
    const long double* k1 = Elements(w.K1);
    long double* y = Elements(w.Y);
    for (std::size_t i = 0; i < n; ++i)
        y[i] = x0[i] + h * k1[i];
    f(w.Y, t + h, w.K2);
    const long double* k2 = Elements(w.K2);
    long double* x1 = Elements(next);
    for (std::size_t i = 0; i < n; ++i)
        x1[i] = x0[i] + (k1[i] + k2[i]) * (h / 2);
    T = t + h;
}

// Kutta-Merson; each stage derivative is kept divided by 3, which saves a division in every
// combination. Returns the maximum norm of the estimate h (2 f1 - 9 f3 + 8 f4 - f5) / 30.
template <typename S, typename X, typename L, typename F>
long double Merson(F& f, TStepStages<S>& w, L n, const X& x, X& next, long double& T, long double h) {
    const long double t = T;
    const long double* x0 = Elements(x);
    long double* k1 = Elements(w.K1);
    long double* k2 = Elements(w.K2);
    long double* k3 = Elements(w.K3);
    long double* k4 = Elements(w.K4);
    long double* k5 = Elements(w.K5);
    long double* y = Elements(w.Y);
    long double* e = Elements(w.E);
    f(x, t, w.K1);
    for (std::size_t i = 0; i < n; ++i) {
        k1[i] /= 3;
        y[i] = x0[i] + h * k1[i];
    }
    f(w.Y, t + h / 3, w.K2);
    for (std::size_t i = 0; i < n; ++i) {
        k2[i] /= 3;
        y[i] = x0[i] + h * (k1[i] + k2[i]) * 0.5L;
    }
    f(w.Y, t + h / 3, w.K3);
    for (std::size_t i = 0; i < n; ++i) {
        k3[i] /= 3;
        y[i] = x0[i] + h * (3 * k1[i] / 8 + 9 * k3[i] / 8);
    }
    f(w.Y, t + h * 0.5L, w.K4);
    for (std::size_t i = 0; i < n; ++i) {
        k4[i] /= 3;
        y[i] = x0[i] + h * (3 * k1[i] / 2 - 9 * k3[i] / 2 + 6 * k4[i]);
    }
    f(w.Y, t + h, w.K5);
    long double* x1 = Elements(next);
    for (std::size_t i = 0; i < n; ++i) {
        k5[i] /= 3;
        e[i] = h * (k1[i] - 9 * k3[i] / 2 + 4 * k4[i] - k5[i] / 2) / 5;
        x1[i] = x0[i] + h * (k1[i] + 4 * k4[i] + k5[i]) / 2;
    }
    T = t + h;
    return EstimateNorm(w, n);
}

// England's six-stage scheme: a fourth-order result, with its difference to the fifth-order one as
// the estimate. Returns the estimate's maximum norm.
template <typename S, typename X, typename L, typename F>
long double England(F& f, TStepStages<S>& w, L n, const X& x, X& next, long double& T, long double h) {
    const long double t = T;
    const long double* x0 = Elements(x);
    const long double* k1 = Elements(w.K1);
    const long double* k2 = Elements(w.K2);
    const long double* k3 = Elements(w.K3);
    const long double* k4 = Elements(w.K4);
    const long double* k5 = Elements(w.K5);
    const long double* k6 = Elements(w.K6);
    long double* y = Elements(w.Y);
    long double* e = Elements(w.E);
    f(x, t, w.K1);
    for (std::size_t i = 0; i < n; ++i)
        y[i] = x0[i] + h * k1[i] * 0.5L;
    f(w.Y, t + h * 0.5L, w.K2);
    for (std::size_t i = 0; i < n; ++i)
        y[i] = x0[i] + h * (k1[i] + k2[i]) * 0.25L;
    f(w.Y, t + h * 0.5L, w.K3);
    for (std::size_t i = 0; i < n; ++i)
        y[i] = x0[i] + h * (2 * k3[i] - k2[i]);
    f(w.Y, t + h, w.K4);
    for (std::size_t i = 0; i < n; ++i)
        y[i] = x0[i] + h * (7 * k1[i] + 10 * k2[i] + k4[i]) / 27;
    f(w.Y, t + 2 * h / 3, w.K5);
    for (std::size_t i = 0; i < n; ++i)
        y[i] = x0[i] + h * (28 * k1[i] - 125 * k2[i] + 546 * k3[i] + 54 * k4[i] - 378 * k5[i]) / 625;
    f(w.Y, t + h / 5, w.K6);
    long double* x1 = Elements(next);
    for (std::size_t i = 0; i < n; ++i) {
        e[i] = h * (42 * k1[i] + 224 * k3[i] + 21 * k4[i] - 162 * k5[i] - 125 * k6[i]) / 336;
        x1[i] = x0[i] + h * (k1[i] + 4 * k3[i] + k4[i]) / 6;
    }
    T = t + h;
    return EstimateNorm(w, n);
}

} // namespace schemes
} // namespace tv
