#version 120
uniform sampler2D scene;
uniform vec4 random_fractions;
uniform vec4 depth_modulator;
// Luminance as heat: black, blue, red, yellow, white; with a little grain.
void main() {
  vec2 uv = gl_TexCoord[0].xy;
  float lum = dot(texture2D(scene, uv).rgb, vec3(0.3, 0.59, 0.11));
  float grain = fract(sin(dot(uv + random_fractions.xy, vec2(12.9898, 78.233))) * 43758.5453);
  float heat = clamp(lum * depth_modulator.x + (grain - 0.5) * 0.08 + 0.15, 0.0, 1.0);
  vec3 c = mix(vec3(0.0, 0.0, 0.35), vec3(1.0, 0.0, 0.0), smoothstep(0.0, 0.5, heat));
  c = mix(c, vec3(1.0, 1.0, 0.0), smoothstep(0.5, 0.85, heat));
  c = mix(c, vec3(1.0), smoothstep(0.85, 1.0, heat));
  gl_FragColor = vec4(c, 1.0);
}
